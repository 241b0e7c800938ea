// The ".fnt" reader on arbitrary bytes: the table stays within its limit and measuring any code
// stays inside it.
#include <cstddef>
#include <cstdint>

#include "engine/text/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Font font(nullptr);
    font.parse(data, size, "fuzz");
    if (static_cast<uint32_t>(font.tableSize()) > Font::kMaxTableSize) __builtin_trap();
    const char16_t probe[] = {u'A', 10, 0xFFFF, u'~', 0};
    (void)font.textWidth(probe);
    (void)font.lineWidth(probe, 2);
    return 0;
}
