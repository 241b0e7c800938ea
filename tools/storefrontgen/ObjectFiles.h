// Authored object texts made canonical: read through the library's own object reader, written
// back through its writer, so every file the generator lays out is exactly what the library saves.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace sfgen {

// Reads the authored text (any indentation, LF or CR LF line ends) as an object of the class on
// its first line and saves that object to path in its canonical form. Fails, with the reason in
// why, when the class is unknown, the text does not read, a line was not understood, or the saved
// text does not read back to itself.
bool WriteObjectFile(const std::string& path, const std::string& authored, std::string& why);

// The canonical text of an authored object (the same checks); empty on failure.
std::string CanonicalText(const std::string& authored, std::string& why);

// The classes the text names (its first line, and every line or value followed by a "{" line)
// that the library does not register, each once.
std::vector<std::string> UnknownClassesIn(const std::string& authored);

// Replaces every "{{key}}" of text by its value, for each pair in turn.
std::string Fill(std::string text, std::initializer_list<std::pair<const char*, std::string>> values);

// Bytes of a whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out);
// Writes through a temporary file beside the target that replaces it only when complete.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace sfgen
