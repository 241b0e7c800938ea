// Named blit types as the toolkit uses them, and their alphas changed for the length of a drawing.
#pragma once

class ConverterRegistry;
class CFrameInterface;
struct Rect;

// The registry of the named blit type; null when that type is not registered.
ConverterRegistry* FindBlitType(const char* name);

// Sets a blit type's alpha and puts the former one back when it goes out of scope.
class ScopedBlitAlpha {
public:
    ScopedBlitAlpha(const char* name, float alpha);
    ~ScopedBlitAlpha();
    ScopedBlitAlpha(const ScopedBlitAlpha&) = delete;
    ScopedBlitAlpha& operator=(const ScopedBlitAlpha&) = delete;

private:
    ConverterRegistry* m_registry;
    float m_former = 1.0f;
};

// Repeats texture over dest with plain blits through registry; source gives the phase.
void TileWithCopies(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest, const Rect& source,
                    ConverterRegistry* registry);
