// The generated files keep the layouts their loaders read: WAV, MIDI, fonts and sprite files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "engine/scene/Image.h"
#include "tools/datagen/GeneratedData_helpers.h"

namespace {

using namespace gendata;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;  // the build targets little-endian x86-64
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
// MIDI stores its numbers big-endian, so these bytes are assembled most significant first.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Returns every file with this extension, dot included, at any depth under the subfolder, as paths
// relative to the data folder, sorted for a stable order.
std::vector<std::string> filesIn(const std::string& sub, const std::string& ext) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder() + "/" + sub))
        if (e.is_regular_file() && e.path().extension() == ext)
            out.push_back(std::filesystem::relative(e.path(), folder()).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Why a WAV file would not play, or "".
std::string wavProblem(const std::vector<uint8_t>& b) {
    // The layout checked is a 12-byte RIFF header, an fmt chunk at 12 whose 18-byte body spans 20
    // to 37, the data chunk header at 38, and samples from 46, so 46 bytes is the least a file can
    // hold.
    if (b.size() < 46) return "too short";
    if (std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return "not RIFF WAVE";
    // The RIFF size counts everything after its own 8-byte header, so a 1046-byte file must store
    // 1038.
    if (le32(b, 4) != b.size() - 8) return "RIFF size does not match the file";
    if (std::memcmp(b.data() + 12, "fmt ", 4)) return "fmt chunk is not first";
    if (le32(b, 16) != 18) return "format is not 18 bytes";
    // The fields at 20, 22 and 34 are the format tag 1 (PCM), one channel and 16 bits a sample.
    if (le16(b, 20) != 1 || le16(b, 22) != 1 || le16(b, 34) != 16) return "not 16-bit mono PCM";
    // The byte rate 44100 is 22050 samples a second times 2 bytes a frame, and the block align 2
    // is that frame.
    if (le32(b, 24) != 22050 || le32(b, 28) != 44100 || le16(b, 32) != 2) return "rate fields disagree";
    if (std::memcmp(b.data() + 38, "data", 4)) return "data chunk does not follow";
    const uint32_t n = le32(b, 42);
    if (n == 0 || n % 2 || 46 + static_cast<size_t>(n) != b.size()) return "data size does not match";
    int peak = 0;
    for (size_t i = 46; i + 1 < b.size(); i += 2) {
        int16_t s;
        std::memcpy(&s, b.data() + i, 2);
        // The peak is the largest sample magnitude and must reach 8000, about a quarter of full
        // scale.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    if (peak < 8000) return "nearly silent";
    return "";
}

std::string midiProblem(const std::vector<uint8_t>& b) {
    // The header is "MThd" with a 6-byte body: format at 8, track count at 10 and time division at
    // 12, all big-endian.
    if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) || be32(b, 4) != 6) return "no MThd header";
    const int tracks = (b[10] << 8) | b[11];
    // A set top bit in the division would mean SMPTE timing rather than ticks a quarter note.
    // Format 1 with at least two tracks is required here.
    if (((b[8] << 8) | b[9]) != 1 || tracks < 2 || (b[12] & 0x80)) return "not a format 1 file in ticks";
    size_t at = 14;
    int notes = 0;
    for (int t = 0; t < tracks; ++t) {
        if (at + 8 > b.size() || std::memcmp(b.data() + at, "MTrk", 4)) return "track " + std::to_string(t) + " missing";
        const size_t end = at + 8 + be32(b, at + 4);
        if (end > b.size()) return "track runs past the file";
        size_t p = at + 8;
        bool ended = false;
        while (p < end && !ended) {
            uint32_t delta = 0;
            int guard = 0;
            // The delta time is a variable-length number of at most four bytes, seven bits each,
            // so 0x81 0x00 gives 128.
            do delta = (delta << 7) | (b[p] & 0x7F);
            while ((b[p++] & 0x80) && ++guard < 4 && p < end);
            if (p >= end) return "event cut short";
            const uint8_t status = b[p++];
            if (status == 0xFF) {
                // Meta events carry a type and a one-byte length, and type 0x2F ends the track.
                const uint8_t type = b[p++];
                const uint8_t len = b[p++];
                p += len;
                ended = type == 0x2F;
            } else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) {
                // Program change and channel pressure carry one data byte, and the other channel
                // messages carry two.
                p += 1;
            } else if (status & 0x80) {
                // b[p] is the note number and b[p + 1] its velocity. A note-on with velocity zero
                // acts as a note-off and is not counted.
                if ((status & 0xF0) == 0x90 && b[p + 1] > 0) ++notes;
                p += 2;
            } else {
                return "running status is not used by the writer";
            }
        }
        // The end event must be the last event, so the parse lands exactly on the length the track
        // header gave.
        if (!ended || p != end) return "track " + std::to_string(t) + " does not end with its end event";
        at = end;
    }
    if (at != b.size()) return "bytes after the last track";
    return notes > 0 ? "" : "no notes";
}

TEST(GeneratedFormats, EverySoundIsMonoPcmWithTheFormatFirst) {
    const auto files = filesIn("sounds", ".wav");
    EXPECT_GE(files.size(), 35u);
    for (const auto& f : files) EXPECT_EQ(wavProblem(read(f)), "") << f;
}

TEST(GeneratedFormats, EverySongIsAStandardMidiFile) {
    const auto files = filesIn("music", ".mid");
    EXPECT_GE(files.size(), 14u);
    for (const auto& f : files) EXPECT_EQ(midiProblem(read(f)), "") << f;
}

TEST(GeneratedFormats, EveryPictureIsA32BitTgaTheReaderTakes) {
    for (const auto& f : filesIn("images", ".tga")) {
        const auto bytes = read(f);
        ASSERT_GE(bytes.size(), 18u) << f;
        // The TGA header must have an identification length of zero and image type 2, uncompressed
        // true colour.
        EXPECT_EQ(bytes[0], 0) << f << ": no identification field";
        EXPECT_EQ(bytes[2], 2) << f;
        TgaImage img;
        ASSERT_TRUE(readTga(bytes.data(), bytes.size(), f.c_str(), img)) << f;
        EXPECT_EQ(img.bitDepth, 32) << f;
        // The file holds the 18-byte header, 4 bytes a pixel and nothing else, so a 64 by 32 image
        // is 8210 bytes.
        EXPECT_EQ(bytes.size(), 18u + static_cast<size_t>(img.width) * img.height * 4) << f;
    }
}

TEST(GeneratedFormats, SpriteFilesNameKnownBlendsAndExistingFrames) {
    const std::set<std::string> blends = {"none", "normal", "multiply", "screen", "dodge", "burn", "overlay", "hue",
                                          "softLight", "hardLight", "mask", "block", "add", "intensity", "copy",
                                          "destAdd", "glow", "weight", "imageAlpha", "refract", "water", "gradient",
                                          "bumpDiffuse", "bumpSpecular", "alpha", "shadow"};
    for (const auto& f : filesIn("sprites", ".spr")) {
        const auto w = words(f);
        // Word 12 is the blend name and frames start at word 13, so 14 words means at least one
        // frame.
        ASSERT_GE(w.size(), 14u) << f;
        EXPECT_TRUE(blends.count(w[12])) << f << " blend " << w[12];
        for (size_t i = 13; i < w.size(); ++i) EXPECT_TRUE(exists("images/" + w[i] + ".tga")) << f << " frame " << w[i];
    }
}

TEST(GeneratedFormats, FontsCoverTheirCharactersInsideTheirSheets) {
    const struct {
        const char* name;
        std::string codes;
    } fonts[] = {{"cooper_glow", "AZaz09 !?.,'-:%_*()"},
                 {"cooper_glow_numbers", "0123456789,"},
                 // The console echoes whatever is typed: every printable character.
                 {"default_font", "AZaz09 !?.,'-:%_*()[]<>`~#;\"/\\=+&^$@{}|"}};
    for (const auto& c : fonts) {
        const auto bytes = read(std::string("fonts/") + c.name + ".fnt");
        Font font(nullptr);
        ASSERT_TRUE(font.parse(bytes.data(), bytes.size(), c.name)) << c.name;
        const auto sheet = read(std::string("images/") + c.name + ".tga");
        TgaImage img;
        ASSERT_TRUE(readTga(sheet.data(), sheet.size(), c.name, img)) << c.name;
        // Each code string lists single characters, so "AZaz09" checks only the ends of the letter
        // and digit ranges.
        for (char ch : c.codes) {
            const Glyph* g = font.glyph(static_cast<unsigned char>(ch));
            ASSERT_NE(g, nullptr) << c.name << " '" << ch << "'";
            EXPECT_GT(g->width, 0) << c.name << " '" << ch << "'";
            EXPECT_LE(g->x + g->width, img.width) << c.name << " '" << ch << "'";
            EXPECT_LE(g->y + g->height, img.height) << c.name << " '" << ch << "'";
            EXPECT_GT(font.advance(static_cast<unsigned char>(ch)), 0) << c.name << " '" << ch << "'";
        }
    }
}

}  // namespace
