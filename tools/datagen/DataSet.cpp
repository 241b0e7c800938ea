// Writing the generated data set: the TGA encoder, sprite descriptions and the folder.
#include "DataSet.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace datagen {

// Prints four decimals, then strips trailing zeros and a trailing dot: 1.5 gives "1.5000" and then
// "1.5", and 2 gives "2"; any magnitude below 0.00005 is set to zero first, because "%.4f" would
// print -0.00004 as "-0.0000".
std::string num(double v) {
    if (std::fabs(v) < 0.00005) v = 0.0;  // never "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Builds an 18 byte header with the width and height as low byte then high byte, so only sizes up
// to 65535 fit, followed by 4 bytes per pixel.
std::vector<uint8_t> encodeTga(const Canvas& picture) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<uint8_t>(picture.width());
    out[13] = static_cast<uint8_t>(picture.width() >> 8);
    out[14] = static_cast<uint8_t>(picture.height());
    out[15] = static_cast<uint8_t>(picture.height() >> 8);
    out[16] = 32;
    out[17] = 8;  // eight alpha bits, rows from the bottom up as the reader expects
    std::vector<uint8_t> bgra;
    picture.toBgra(bgra);
    const size_t row = static_cast<size_t>(picture.width()) * 4;
    // Rows are appended from the last canvas row up to the first.
    for (int y = picture.height() - 1; y >= 0; --y)
        out.insert(out.end(), bgra.begin() + static_cast<std::ptrdiff_t>(y * row),
                   bgra.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    return out;
}

// Adding the same path again replaces the earlier bytes.
void DataSet::addFile(const std::string& path, std::vector<uint8_t> bytes) { files_[path] = std::move(bytes); }

void DataSet::addText(const std::string& path, const std::string& text) {
    addFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void DataSet::addImage(const std::string& name, const Canvas& picture) {
    addFile("images/" + name + ".tga", encodeTga(picture));
    // A copy is kept by name as well, next to the encoded file.
    pictures_[name] = picture;
}

void DataSet::addSprite(const std::string& name, const std::vector<Canvas>& frames, const SpritePlace& p) {
    // The first line is the part of the name after the last '/', or the whole name if there is
    // none (npos + 1 is 0): "fx/star" gives "star".
    std::string text = name.substr(name.rfind('/') + 1) + "\n";
    // After x, y and depth come the fixed fields 0 1 1, then the visible flag.
    text += num(p.x) + " " + num(p.y) + " " + num(p.depth) + " 0 1 1 " + num(p.visible) + "\n";
    text += num(p.r) + " " + num(p.g) + " " + num(p.b) + " " + num(p.a) + "\n";
    text += std::string(p.blend) + "\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string image = name;
        // A single frame keeps the plain name; more frames get the index with two digits, _00 to
        // _15 for 16 frames.
        if (frames.size() > 1) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%02zu", i);
            image += suffix;
        }
        addImage(image, frames[i]);
        text += image + "\n";
    }
    addText("sprites/" + name + ".spr", text);
}

void DataSet::addSprite(const std::string& name, const Canvas& frame, const SpritePlace& place) {
    addSprite(name, std::vector<Canvas>{frame}, place);
}

bool DataSet::writeTo(const std::string& folder, std::string& why) const {
    namespace fs = std::filesystem;
    for (const auto& [path, bytes] : files_) {
        const fs::path target = fs::path(folder) / path;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // Unchanged files keep their time stamps, so the pack is rebuilt only when something changed.
        if (FILE* old = std::fopen(target.string().c_str(), "rb")) {
            // The buffer is one byte longer than the new content, so an old file that is longer
            // reads more bytes than that and counts as changed.
            std::vector<uint8_t> have(bytes.size() + 1);
            const size_t n = std::fread(have.data(), 1, have.size(), old);
            std::fclose(old);
            if (n == bytes.size() && std::equal(bytes.begin(), bytes.end(), have.begin())) continue;
        }
        // Bytes go to a ".tmp" file that is renamed over the target only after a full write and
        // close, so a failed write never leaves a half-written target.
        const std::string temp = target.string() + ".tmp";
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) {
            why = "cannot write " + temp;
            return false;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) {
            why = "cannot write " + temp;
            return false;
        }
        fs::rename(temp, target, ec);
        if (ec) {
            why = "cannot replace " + target.string();
            return false;
        }
    }
    // Files that an earlier run made and this one did not would otherwise end up in the pack.
    std::error_code ec;
    std::vector<fs::path> stale;
    // Any regular file whose path relative to the folder, with '/' separators, is not a key in
    // files_ is collected and then removed after the walk; errors are held in ec and not reported.
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && !files_.count(fs::relative(e.path(), folder).generic_string())) stale.push_back(e.path());
    for (const fs::path& p : stale) fs::remove(p, ec);
    return true;
}

}  // namespace datagen
