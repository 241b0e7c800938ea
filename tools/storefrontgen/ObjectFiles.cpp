// Authored object texts through the library's object reader and writer.
#include "ObjectFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"

namespace sfgen {

namespace {

// Returns the first non-blank line with its leading whitespace dropped and the rest kept up to the
// line end: "\r\n  CFont\r\n{" gives "CFont". An all-blank text gives an empty string.
std::string FirstLine(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The object the text describes, read through the library; null (with the reason) when any line
// was not taken by a property.
CObject* ReadAuthored(const std::string& text, std::string& why)
{
    // The class is looked up before anything is created, so an unknown name is reported as such
    // and not as a failed creation.
    const std::string className = FirstLine(text);
    if (GetClassRegistry().Find(className.c_str(), nullptr) == nullptr) {
        why = "unknown class \"" + className + "\"";
        return nullptr;
    }
    CObject* object = GetClassRegistry().CreateObject(className.c_str(), 0, 0xFFFFFFFFu);
    if (object == nullptr) {
        why = "cannot make an object of class \"" + className + "\"";
        return nullptr;
    }
    CObjectFileStream stream;
    stream.Attach(text, CObjectFileStream::kRead, true);
    const bool read = object->ReadFromStream(stream);
    // A line the stream skipped named nothing the class could take, so it fails the read even when
    // ReadFromStream itself succeeded.
    const bool understood = !stream.HasSkippedLines();
    stream.Close();
    if (!read || !understood) {
        why = read ? "a line of the " + className + " text names no property" : "the " + className + " text does not read";
        for (const std::string& unknown : UnknownClassesIn(text)) why += "; no registered class " + unknown;
        delete object;
        return nullptr;
    }
    // The caller owns the returned object and must delete it.
    return object;
}

}  // namespace

std::string CanonicalText(const std::string& authored, std::string& why)
{
    CObject* object = ReadAuthored(authored, why);
    if (object == nullptr) return {};
    std::string text;
    object->RenderText(text, 0);
    delete object;
    // The canonical text must stand for itself: read back, it renders the same bytes.
    CObject* again = ReadAuthored(text, why);
    if (again == nullptr) return {};
    std::string twice;
    again->RenderText(twice, 0);
    delete again;
    // Comparing bytes requires the rendering to be a fixed point of reading and rendering; the
    // text returned is the first rendering.
    if (twice != text) {
        why = "the saved text does not read back to itself";
        return {};
    }
    return text;
}

bool WriteObjectFile(const std::string& path, const std::string& authored, std::string& why)
{
    // The canonical text serves only as the check, and a failed check returns before any folder or
    // file is made. The file itself is saved by the library's SaveToFile from a fresh read of the
    // authored text.
    if (CanonicalText(authored, why).empty()) return false;
    CObject* object = ReadAuthored(authored, why);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const bool saved = object->SaveToFile(path.c_str(), 0);
    delete object;
    if (!saved) why = "cannot save " + path;
    return saved;
}

std::vector<std::string> UnknownClassesIn(const std::string& authored)
{
    // Lines are split on LF, trimmed of spaces, tabs and CR at both ends, and blank ones dropped,
    // so indentation and CR LF line ends do not matter.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < authored.size()) {
        size_t end = authored.find('\n', at);
        if (end == std::string::npos) end = authored.size();
        std::string line = authored.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        const size_t last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
    }
    std::vector<std::string> unknown;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // A class is named by a line whose next kept line is a lone "{": the whole line ("CFont")
        // or the value after its first "=" ("Window Border=CAlphaSkinBorder" gives
        // "CAlphaSkinBorder"). Names that are empty, "Array" or registered are passed over; the
        // rest are kept once each, in order of first appearance.
        if (lines[i + 1] != "{" || lines[i] == "{") continue;
        const size_t equals = lines[i].find('=');
        const std::string name = equals == std::string::npos ? lines[i] : lines[i].substr(equals + 1);
        if (name.empty() || name == "Array" || GetClassRegistry().Find(name.c_str(), nullptr) != nullptr) continue;
        bool seen = false;
        for (const std::string& u : unknown) seen = seen || u == name;
        if (!seen) unknown.push_back(name);
    }
    return unknown;
}

std::string Fill(std::string text, std::initializer_list<std::pair<const char*, std::string>> values)
{
    // Keys go in the order given, so a later key is also replaced inside values inserted earlier.
    // Within one key the search resumes past the inserted value, so a value holding its own token
    // is not expanded again. Fill("{{a}}-{{a}}", {{"a", "x"}}) gives "x-x"; tokens with no pair
    // stay.
    for (const auto& [key, value] : values) {
        const std::string token = std::string("{{") + key + "}}";
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    return text;
}

bool ReadFileBytes(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a bad stream counts as a failure; reaching the end of the file does not.
    return !in.bad();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        // The stream lives in its own scope, so the temporary is closed before the rename. A
        // failed open leaves the stream failed, and the flush test then reports it too.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The target changes only here, after every byte reached the temporary; a failed write leaves
    // any old file as it was.
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

}  // namespace sfgen
