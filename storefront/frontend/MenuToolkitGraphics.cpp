// The toolkit's sequences, library frames and skin resources answered by the graphics libraries.
#include "storefront/frontend/MenuToolkitGraphics.h"

#include <memory>

#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Sequence/CSequence.h"

namespace {

std::unique_ptr<MenuToolkitGraphics> g_menuGraphics;

}  // namespace

uint32_t MenuToolkitGraphics::SequenceFrameCount(const CSequence* sequence) {
    return sequence ? sequence->GetFrameCount() : 0;
}

float MenuToolkitGraphics::SequenceFramesPerSecond(const CSequence* sequence) {
    return sequence ? sequence->GetFramesPerSecond() : 0.0f;
}

CFrameInterface* MenuToolkitGraphics::SequenceFrame(const CSequence* sequence, uint32_t index) {
    return sequence && index < sequence->GetFrameCount() ? sequence->GetFrame(index) : nullptr;
}

ConverterRegistry* MenuToolkitGraphics::SequenceRegistry(const CSequence* sequence) {
    ConverterRegistry* registry = sequence ? sequence->GetBlitRegistry() : nullptr;
    return registry ? registry : m_text.SequenceRegistry(sequence);
}

Rect MenuToolkitGraphics::SequenceBounds(const CSequence* sequence) {
    Rect bounds{};
    if (sequence) sequence->GetBounds(bounds);
    return bounds;
}

CFrameInterface* MenuToolkitGraphics::LibraryFrame(CFrameLibrary* library, const char* name) {
    // Windows and forms that name no library mean the library's one frame library.
    CFrameLibrary& frames = library ? *library : GetFrameLibrary();
    return name && *name ? frames.GetFrameByName(name) : nullptr;
}

CFrameInterface* MenuToolkitGraphics::SkinFrame(const char* name) { return LibraryFrame(nullptr, name); }

CFont* MenuToolkitGraphics::SkinFont(const char* name) {
    return name && *name ? GetFontLibrary().GetFontByName(name) : nullptr;
}

void UseMenuToolkitGraphics() {
    if (!g_menuGraphics) {
        SetToolkitGraphics(nullptr);
        g_menuGraphics = std::make_unique<MenuToolkitGraphics>(GetToolkitGraphics());
    }
    SetToolkitGraphics(g_menuGraphics.get());
}

void DropMenuToolkitGraphics() {
    SetToolkitGraphics(nullptr);
    g_menuGraphics.reset();
}
