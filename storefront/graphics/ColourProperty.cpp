// Colour property conversions between a colour field and its text and byte forms.
#include "storefront/graphics/ColourProperty.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Treats the value record as a CColour in place.
CColour& ColourAt(void* value) { return *static_cast<CColour*>(value); }

// A default is a colour of the palette that is current when it is drawn.
CColour DefaultColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    // The default is fixed once, when the property is constructed, from the palette current at
    // that moment.
    CColour colour;
    colour.SetRgbaForCurrentPalette(red, green, blue, alpha);
    return colour;
}

} // namespace

// The fourth argument is accepted and ignored.
ColourProperty::ColourProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t, uint32_t flags,
                               uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, Setter setter)
    : CValueProperty(declaredName, nullptr, offset, size, flags, DefaultColour(red, green, blue, alpha)),
      m_setter(setter)
{
}

// The nameless form has offset 0, is sized for one CColour, and has no setter, so stores are plain
// copies.
ColourProperty::ColourProperty(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
    : ColourProperty(nullptr, 0, static_cast<uint32_t>(sizeof(CColour)), 0, 0, red, green, blue, alpha, nullptr)
{
}

// The record is raw storage, so the colour is built with placement new.
void ColourProperty::ConstructValue(void* value) const { new (value) CColour(); }

bool ColourProperty::Same(const CColour& a, const CColour& b) const
{
    // Only the four components take part, so cached forms of the colour never affect equality.
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

void ColourProperty::FromText(CObject* owner, CColour& value, const CRefString& text, CObjectFileStream*) const
{
    // Wide text is narrowed in a copy. Parsing goes into a copy of the current value, so text that
    // fails to parse changes nothing, and a successful parse is stored through the setter when
    // there is an owner.
    CRefString narrow = text;
    if (narrow.IsWide())
        narrow.Narrow();
    CColour read = value;
    if (FromText(narrow.c_str(), read))
        StoreAt(owner, &value, read);
}

void ColourProperty::WriteBinaryOf(const CColour& value, CObjectFileStream& file) const
{
    uint8_t bytes[4];
    // Writes 3 bytes, or 4 when the property has alpha.
    file.WriteBytes(bytes, WriteBinary(value, bytes));
}

bool ColourProperty::ReadBinaryInto(CObject*, CColour& value, CObjectFileStream& file) const
{
    uint8_t bytes[4];
    // Reads exactly BinarySize bytes. A short read reports failure and leaves the value alone.
    if (!file.ReadBytes(bytes, BinarySize()))
        return false;
    ReadBinary(bytes, value);
    return true;
}

void ColourProperty::WriteBitsOf(const CColour& value, CBitWriter& writer) const
{
    uint8_t bytes[4];
    const uint32_t n = WriteBinary(value, bytes);
    // Each byte is sent as 8 bits in the order blue, green, red[, alpha], with no use of a
    // reference value.
    for (uint32_t i = 0; i < n; ++i)
        writer.WriteBits(bytes[i], 8);
}

void ColourProperty::ReadBitsInto(CObject*, CColour& value, CBitReader& reader) const
{
    uint8_t bytes[4];
    // All bytes are read before the failure check, so a failed stream leaves the value untouched.
    for (uint32_t i = 0; i < BinarySize(); ++i)
        bytes[i] = static_cast<uint8_t>(reader.ReadBits(8));
    if (!reader.HasFailed())
        ReadBinary(bytes, value);
}

void* ColourProperty::AllocValueArray(uint32_t n) const
{
    // A request for zero elements still reserves room for one, so success always gives a non-null
    // block. Each of the n colours is then constructed in place.
    void* block = std::malloc(static_cast<size_t>(n == 0 ? 1 : n) * sizeof(CColour));
    if (block == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < n; ++i)
        new (static_cast<CColour*>(block) + i) CColour();
    return block;
}

void ColourProperty::StoreAt(CObject* owner, void* value, const CColour& colour) const
{
    // A dynamic value has no owner and so is always copied directly, even when there is a setter.
    if (owner != nullptr && m_setter != nullptr)
        m_setter(owner, colour);
    else
        ColourAt(value) = colour;
}

void ColourProperty::ToText(const CColour& field, CRefString& out) const
{
    // The alpha component appears in the text only when the property has alpha.
    if (m_withAlpha)
        out.Format("%d,%d,%d,%d", field.red, field.green, field.blue, field.alpha);
    else
        out.Format("%d,%d,%d", field.red, field.green, field.blue);
}

bool ColourProperty::FromText(const char* text, CColour& field) const
{
    int r = 0, g = 0, b = 0, a = 255;
    // With alpha, three components also count as valid and get an alpha of 255. Text after the
    // last number is ignored.
    int read = m_withAlpha ? std::sscanf(text, "%d,%d,%d,%d", &r, &g, &b, &a) : std::sscanf(text, "%d,%d,%d", &r, &g, &b);
    if (read < 3)
        return false;
    if (read == 3)
        a = 255;
    // Each component keeps its low 8 bits. For example, "300,-1,20" stores red 44, green 255 and
    // blue 20.
    field.SetRgba(static_cast<uint32_t>(r) & 255, static_cast<uint32_t>(g) & 255, static_cast<uint32_t>(b) & 255,
                  static_cast<uint32_t>(a) & 255);
    return true;
}

void ColourProperty::Store(void* object, CColour& field, const CColour& value) const
{
    // Unlike StoreAt, this calls the setter even when the object pointer is null.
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
    // Without alpha, the three bytes come from the 24-bit fields of the colour, still in blue,
    // green, red order.
    out[0] = field.blue24;
    out[1] = field.green24;
    out[2] = field.red24;
    return 3;
}

void ColourProperty::ReadBinary(const uint8_t* in, CColour& field) const
{
    // Undoes WriteBinary's order. Without alpha, the colour is made fully opaque at 255.
    field.SetRgba(in[2], in[1], in[0], m_withAlpha ? in[3] : 255);
}
