// Reads the text description files (".anm", ".fnt", ".atx") the way formatted input reads them:
// numbers and words separated by white space, one character byte where a format takes one.
// Every read answers false once the text runs out or does not match, and nothing is read past
// the end of the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TextScanner {
public:
    TextScanner(const uint8_t* data, size_t size) : text_(reinterpret_cast<const char*>(data), size) {}

    void skipSpace();
    // A decimal number with an optional sign; an unsigned read takes a minus sign as wrapping.
    bool readUnsigned(uint32_t& out);
    bool readInt(int32_t& out);
    bool readFloat(float& out);
    // One byte after white space.
    bool readChar(char& out);
    // The next run of non-blank bytes.
    bool readWord(std::string& out);
    bool atEnd();

private:
    bool readDigits(bool& negative, uint64_t& magnitude);

    std::string text_;
    size_t pos_ = 0;
};
