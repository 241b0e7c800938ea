// The plain forms of the whole-row 5-6-5 routines (the reference) and the choice between the forms.
#include "storefront/blit/Rows565.h"

#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"
#include "storefront/core/os/CCpuInfo.h"

using SpanParts::Load16;
using SpanParts::Store16;

// Plain comes back whenever BlitUsesSimd is false; otherwise AVX2 is chosen if CCpuInfo reports
// it, else SSE2.
BlitForm ChosenBlitForm()
{
    if (!BlitUsesSimd())
        return BlitForm::Plain;
    return CCpuInfo::Instance().HasAVX2() ? BlitForm::Avx2 : BlitForm::Sse2;
}

// Only AVX2 is ever tested; Plain and SSE2 are always reported as available.
bool BlitFormAvailable(BlitForm form)
{
    if (form != BlitForm::Avx2)
        return true;
    // Asked of the processor itself, whatever the plain-routines switch says.
    return __builtin_cpu_supports("avx2");
}

// An AVX2 request the processor can't meet falls back to the SSE2 form, not the plain one. The
// same holds for the two selectors below.
Expand565Row Expand565To32RowIn(BlitForm form)
{
    if (form == BlitForm::Avx2 && BlitFormAvailable(form))
        return &Rows565::Expand565To32Avx2;
    return form == BlitForm::Plain ? &Rows565::Expand565To32Plain : &Rows565::Expand565To32Sse2;
}

Expand565Row Expand565To24RowIn(BlitForm form)
{
    if (form == BlitForm::Avx2 && BlitFormAvailable(form))
        return &Rows565::Expand565To24Avx2;
    return form == BlitForm::Plain ? &Rows565::Expand565To24Plain : &Rows565::Expand565To24Sse2;
}

Blend565Row Blend565RowIn(BlitForm form)
{
    if (form == BlitForm::Avx2 && BlitFormAvailable(form))
        return &Rows565::Blend565Avx2;
    return form == BlitForm::Plain ? &Rows565::Blend565Plain : &Rows565::Blend565Sse2;
}

namespace Rows565 {

// The output bytes are the low five bits, the middle six bits and the top five bits, each widened
// through its table, followed by 255.
void Expand565To32Plain(uint8_t* d, const uint8_t* s, uint32_t n)
{
    for (uint32_t x = 0; x < n; ++x, d += 4) {
        uint32_t p = Load16(s + 2 * x);
        d[0] = static_cast<uint8_t>(kFiveToEight[p & 31]);
        d[1] = static_cast<uint8_t>(kSixToEight[(p >> 5) & 63]);
        d[2] = static_cast<uint8_t>(kFiveToEight[p >> 11]);
        d[3] = 255;
    }
}

// This is the same expansion without the alpha byte, packed three bytes per pixel.
void Expand565To24Plain(uint8_t* d, const uint8_t* s, uint32_t n)
{
    for (uint32_t x = 0; x < n; ++x, d += 3) {
        uint32_t p = Load16(s + 2 * x);
        d[0] = static_cast<uint8_t>(kFiveToEight[p & 31]);
        d[1] = static_cast<uint8_t>(kSixToEight[(p >> 5) & 63]);
        d[2] = static_cast<uint8_t>(kFiveToEight[p >> 11]);
    }
}

// Each destination pixel is read, blended with its source pixel by the one-pixel Blend565Plain,
// and written back in place.
void Blend565Plain(uint8_t* d, const uint8_t* s, uint32_t n, uint32_t w)
{
    for (uint32_t x = 0; x < n; ++x)
        Store16(d + 2 * x, ::Blend565Plain(Load16(s + 2 * x), Load16(d + 2 * x), w));
}

} // namespace Rows565
