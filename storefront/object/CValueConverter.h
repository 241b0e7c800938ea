// Conversions that numeric properties apply to values read without clamping; the forms here
// answer their argument.
#pragma once

#include <cstdint>

class CValueConverter {
public:
    virtual ~CValueConverter() = default;
    virtual int32_t ConvertIn(int32_t value) const { return value; }
    virtual int32_t ConvertOut(int32_t value) const { return value; }
};

class CIntValueConverter : public CValueConverter {};

class CFloatValueConverter {
public:
    virtual ~CFloatValueConverter() = default;
    virtual float ConvertIn(float value) const { return value; }
    virtual float ConvertOut(float value) const { return value; }
};
