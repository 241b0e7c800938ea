// The ".aui" reader on arbitrary bytes, read as every widget kind: a kind never holds more sprite
// names than it reads.
#include <cstddef>
#include <cstdint>

#include "engine/widgets/Slider.h"
#include "engine/widgets/WidgetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const struct {
        WidgetKind kind;
        size_t names;
    } kinds[] = {{WidgetKind::Button, 3}, {WidgetKind::Radio, 4}, {WidgetKind::Checkbox, 4},
                 {WidgetKind::Slider, 2}, {WidgetKind::Textbox, 1}};
    for (const auto& k : kinds) {
        WidgetFile file;
        parseWidgetFile(data, size, k.kind, file);
        if (file.sprites.size() > k.names) __builtin_trap();
    }
    return 0;
}
