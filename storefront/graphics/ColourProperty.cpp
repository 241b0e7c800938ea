// Colour property conversions between a colour field and its text and byte forms.
#include "graphics/ColourProperty.h"

#include <cstdio>

#include "storefront/core/CRefString.h"

ColourProperty::ColourProperty(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    m_default.SetRgbaForCurrentPalette(red, green, blue, alpha);
}

void ColourProperty::ToText(const CColour& field, CRefString& out) const
{
    if (m_withAlpha)
        out.Format("%d,%d,%d,%d", field.red, field.green, field.blue, field.alpha);
    else
        out.Format("%d,%d,%d", field.red, field.green, field.blue);
}

bool ColourProperty::FromText(const char* text, CColour& field) const
{
    int r = 0, g = 0, b = 0, a = 255;
    int read = m_withAlpha ? std::sscanf(text, "%d,%d,%d,%d", &r, &g, &b, &a) : std::sscanf(text, "%d,%d,%d", &r, &g, &b);
    if (read < 3)
        return false;
    if (read == 3)
        a = 255;
    field.SetRgba(static_cast<uint32_t>(r) & 255, static_cast<uint32_t>(g) & 255, static_cast<uint32_t>(b) & 255,
                  static_cast<uint32_t>(a) & 255);
    return true;
}

void ColourProperty::Store(void* object, CColour& field, const CColour& value) const
{
    if (m_setter != nullptr)
        m_setter(object, value);
    else
        field = value;
}

uint32_t ColourProperty::WriteBinary(const CColour& field, uint8_t out[4]) const
{
    if (m_withAlpha) {
        out[0] = field.blue;
        out[1] = field.green;
        out[2] = field.red;
        out[3] = field.alpha;
        return 4;
    }
    out[0] = field.blue24;
    out[1] = field.green24;
    out[2] = field.red24;
    return 3;
}

void ColourProperty::ReadBinary(const uint8_t* in, CColour& field) const
{
    field.SetRgba(in[2], in[1], in[0], m_withAlpha ? in[3] : 255);
}
