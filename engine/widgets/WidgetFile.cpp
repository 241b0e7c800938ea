// Reader of the ".aui" widget description.
#include "engine/widgets/WidgetFile.h"

#include "engine/base/TextScanner.h"

namespace {

// Appends to out without clearing it. On the first missing word it stops and keeps the names
// already read.
bool readNames(TextScanner& in, int count, std::vector<std::string>& out) {
    for (int i = 0; i < count; ++i) {
        std::string word;
        if (!in.readWord(word)) return false;
        out.push_back(word);
    }
    return true;
}

// b is not read when a fails.
bool readPair(TextScanner& in, int32_t& a, int32_t& b) { return in.readInt(a) && in.readInt(b); }

}  // namespace

// The seven placement floats go to a local array first. out.placement and placed change only when
// all seven were read. After them the kind picks the fields. For example, a slider reads two
// sprite names, then width and height, knob size, minX and maxX, then knobY.
bool parseWidgetFile(const uint8_t* data, size_t size, WidgetKind kind, WidgetFile& out) {
    TextScanner in(data, size);
    if (!in.readWord(out.name)) return false;
    float placement[7];
    for (float& v : placement)
        if (!in.readFloat(v)) return false;
    for (int i = 0; i < 7; ++i) out.placement[i] = placement[i];
    out.placed = true;
    switch (kind) {
    case WidgetKind::Button:
        return readNames(in, 3, out.sprites) && readPair(in, out.width, out.height);
    case WidgetKind::Radio:
    case WidgetKind::Checkbox:
        return readNames(in, 4, out.sprites) && readPair(in, out.width, out.height);
    case WidgetKind::Slider:
        return readNames(in, 2, out.sprites) && readPair(in, out.width, out.height) &&
               readPair(in, out.knobWidth, out.knobHeight) && readPair(in, out.minX, out.maxX) &&
               in.readInt(out.knobY);
    case WidgetKind::Textbox:
        return readNames(in, 1, out.sprites) && in.readWord(out.font) && readPair(in, out.width, out.height) &&
               in.readFloat(out.textX) && in.readFloat(out.textY);
    }
    // Reached only for a kind value that no case lists.
    return false;
}
