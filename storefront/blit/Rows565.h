// Whole-row 5-6-5 routines of the plain-frame converters in their instruction-set forms: expansion to
// 32-bit (alpha byte 255) and 24-bit pixels, and the truncating blend at one weight. Every form gives the
// plain form's bytes and writes exactly count pixels.
#pragma once

#include <cstdint>

enum class BlitForm : int { Plain = 0, Sse2 = 1, Avx2 = 2 };

// The form the converters use now: plain when forced (CCpuInfo's switch or ForcePlainBlitRoutines),
// otherwise the widest the processor record allows.
BlitForm ChosenBlitForm();
bool BlitFormAvailable(BlitForm form);

using Expand565Row = void (*)(uint8_t* dest, const uint8_t* source, uint32_t count);
// Blends count source pixels into dest at weight 0-255 with Blend565Plain's arithmetic.
using Blend565Row = void (*)(uint8_t* dest, const uint8_t* source, uint32_t count, uint32_t weight);

Expand565Row Expand565To32RowIn(BlitForm form);
Expand565Row Expand565To24RowIn(BlitForm form);
Blend565Row Blend565RowIn(BlitForm form);

namespace Rows565 {
void Expand565To32Plain(uint8_t* dest, const uint8_t* source, uint32_t count);
void Expand565To24Plain(uint8_t* dest, const uint8_t* source, uint32_t count);
void Blend565Plain(uint8_t* dest, const uint8_t* source, uint32_t count, uint32_t weight);
void Expand565To32Sse2(uint8_t* dest, const uint8_t* source, uint32_t count);
void Expand565To24Sse2(uint8_t* dest, const uint8_t* source, uint32_t count);
void Blend565Sse2(uint8_t* dest, const uint8_t* source, uint32_t count, uint32_t weight);
void Expand565To32Avx2(uint8_t* dest, const uint8_t* source, uint32_t count);
void Expand565To24Avx2(uint8_t* dest, const uint8_t* source, uint32_t count);
void Blend565Avx2(uint8_t* dest, const uint8_t* source, uint32_t count, uint32_t weight);
} // namespace Rows565
