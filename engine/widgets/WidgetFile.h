// The ".aui" widget description: placement, sprite and font names and the kind's own numbers.
// The kind comes from the load that reads it, never from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class WidgetKind : int { Button, Radio, Checkbox, Slider, Textbox };

struct WidgetFile {
    std::string name;
    // posX, posY, depth, angle, scaleX, scaleY, visible
    float placement[7] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    bool placed = false;
    // In file order: button looks (normal, pressed, hover) and the mark; the slider's track and
    // knob; the textbox's background.
    std::vector<std::string> sprites;
    std::string font;
    int32_t width = 0;
    int32_t height = 0;
    int32_t knobWidth = 0;
    int32_t knobHeight = 0;
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t knobY = 0;
    float textX = 0.0f;
    float textY = 0.0f;
};

// Reads as far as the text goes; what follows a missing or malformed field keeps its default.
// True when every field of the kind was read.
bool parseWidgetFile(const uint8_t* data, size_t size, WidgetKind kind, WidgetFile& out);
