// The eleven typed resource path formats: "%s" takes the resource name, and the result follows the
// base folder in a lookup ("/sprites/cursor.spr" is looked up as "Pelmo/sprites/cursor.spr").
#pragma once

// The engine's short name: the base folder and pack prefix until the settings name another.
inline constexpr const char* kEngineShortName = "Pelmo";

enum class ResourceKind { Image, Sprite, Font, Anim, Ui, Fx, Sound, Music, Text, Config, Script };

class ResourcePaths {
public:
    static constexpr int kCount = 11;

    ResourcePaths() { build(); }
    // Start-up builds the table; it is also valid from construction so early loads still work.
    void build();
    const char* format(ResourceKind kind) const { return formats_[static_cast<int>(kind)]; }
    const char* format(int index) const { return index >= 0 && index < kCount ? formats_[index] : ""; }
    // The format filled with `name` into `out` (cut to fit); answers out.
    char* make(ResourceKind kind, const char* name, char* out, int outSize) const;

    const char* image() const { return format(ResourceKind::Image); }
    const char* sprite() const { return format(ResourceKind::Sprite); }
    const char* font() const { return format(ResourceKind::Font); }
    const char* anim() const { return format(ResourceKind::Anim); }
    const char* ui() const { return format(ResourceKind::Ui); }
    const char* fx() const { return format(ResourceKind::Fx); }
    const char* sound() const { return format(ResourceKind::Sound); }
    const char* music() const { return format(ResourceKind::Music); }
    const char* text() const { return format(ResourceKind::Text); }
    const char* config() const { return format(ResourceKind::Config); }
    const char* script() const { return format(ResourceKind::Script); }

private:
    char formats_[kCount][24] = {};
};
