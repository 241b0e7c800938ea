// A vertical meter whose bar is repainted every frame: the level glides toward the target a few
// pixels a frame, and a band shows between the level and a leading value above it.
#pragma once

#include <cstdint>

class Engine;
class Sprite;

// The level after one frame's glide toward target, moving rate pixels of a bar height pixels tall
// and stopping exactly on the target. A bar without height (its sprite did not load) jumps.
float glideLevel(float level, float target, float rate, float height);

// Paints a bar image of 4-byte pixels (blue, green, red, alpha) top down: rows above bandTop only
// lose their alpha, rows from bandTop to fillTop take band, the rest take fill.
void paintMeterRows(uint8_t* pixels, int width, int height, int bandTop, int fillTop, uint32_t band, uint32_t fill);

// A pixel of the bar's byte order from channels 0..1; alpha is always opaque.
uint32_t meterPixel(float red, float green, float blue);

class MeterBar {
public:
    explicit MeterBar(Engine& engine) : engine_(engine) {}
    MeterBar(const MeterBar&) = delete;
    MeterBar& operator=(const MeterBar&) = delete;

    void load(const char* baseName, const char* meterName, const char* markerName, bool mirrored);
    void setFillColour(float red, float green, float blue) { fillColour_ = meterPixel(red, green, blue); }
    void setBandColour(float red, float green, float blue) { bandColour_ = meterPixel(red, green, blue); }
    void setTarget(float target) { target_ = target; }
    void setLevel(float level) { level_ = level; }
    void setTrail(float trail) { trail_ = trail; }
    // Shows or hides the whole meter, frame, bar and marker.
    void setShown(bool shown);
    // Once per drawn frame.
    void update();
    void release();

    float getLevel() const { return level_; }
    float getTrail() const { return trail_; }
    Sprite* getBase() const { return base_; }

private:
    Engine& engine_;
    Sprite* base_ = nullptr;
    Sprite* fill_ = nullptr;
    Sprite* marker_ = nullptr;
    Sprite* reference_ = nullptr;
    float target_ = 1.0f;
    float level_ = 1.0f;
    float trail_ = 1.0f;
    float rate_ = 4.0f;
    uint32_t fillColour_ = 0xFF000000u;
    uint32_t bandColour_ = 0xFF000000u;
};
