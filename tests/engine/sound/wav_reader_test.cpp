// The RIFF walker: accepted layouts and every kind of damaged file, each refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "engine/sound/WavReader.h"
#include "platform/audio/audio_fixtures.h"

namespace {

using namespace fixtures;

// Builds a data-chunk body from signed samples by casting each one to 16 unsigned bits and handing
// it to put16, so {1000, -1000, 5} becomes six bytes in put16's byte order.
std::string pcm16(std::initializer_list<int16_t> values) {
    std::string s;
    for (int16_t v : values) put16(s, static_cast<uint16_t>(v));
    return s;
}

// Each case is a complete file plus what the reader must report: channel count, rate, frame count
// and the first sample after conversion to signed 16 bits.
TEST(WavReader, AcceptedLayouts) {
    struct Case {
        const char* name;
        std::string file;
        int channels;
        uint32_t rate;
        size_t frames;
        int16_t first;
    };
    // Shared by several cases, so those cases differ from the plain mono file only in what comes
    // around the format chunk.
    const std::string fmtMono16 = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    const Case cases[] = {
        {"16-bit mono", riff(fmtMono16 + chunk("data", pcm16({1000, -1000, 5}))), 1, 22050, 3, 1000},
        {"16-bit stereo", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", pcm16({7, 8, 9, 10}))), 2,
         44100, 2, 7},
        {"8-bit unsigned", riff(chunk("fmt ", fmtBody(1, 1, 11025, 8)) + chunk("data", std::string("\xFF\x80\x00", 3))),
         1, 11025, 3, 127 * 256},
        {"16-byte format chunk", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16).substr(0, 16)) + chunk("data", pcm16({3}))),
         1, 8000, 1, 3},
        {"odd chunk before, padded", riff(chunk("LIST", "abc") + fmtMono16 + chunk("data", pcm16({42}))), 1, 22050, 1, 42},
        {"data claims more than the file holds", riff(fmtMono16 + "data" + std::string("\x00\x10\x00\x00", 4) +
                                                      pcm16({11, 12})),
         1, 22050, 2, 11},
        {"extensible PCM mono", riff(chunk("fmt ", extensibleBody(1, 22050, 16, 1)) + chunk("data", pcm16({-300, 4}))),
         1, 22050, 2, -300},
        {"extensible PCM stereo", riff(chunk("fmt ", extensibleBody(2, 44100, 16, 1)) + chunk("data", pcm16({5, 6}))),
         2, 44100, 1, 5},
        {"extensible PCM 8-bit", riff(chunk("fmt ", extensibleBody(1, 8000, 8, 1)) + chunk("data", std::string("\x80", 1))),
         1, 8000, 1, 0},
    };
    // A null result stops the case at once, and the reader's reason is printed with the case name.
    for (const Case& c : cases) {
        WavFormat format;
        std::string why;
        auto pcm = readWav(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), &format, &why);
        ASSERT_NE(pcm, nullptr) << c.name << ": " << why;
        EXPECT_EQ(pcm->channels(), c.channels) << c.name;
        EXPECT_EQ(pcm->rate(), c.rate) << c.name;
        EXPECT_EQ(pcm->frames(), c.frames) << c.name;
        // 8-bit input is unsigned around 128, so 0xFF gives (255 - 128) * 256 = 32512, and 0x80 in
        // the extensible 8-bit case gives 0.
        EXPECT_EQ(pcm->data()[0], c.first) << c.name;
        // The header copy filled through the out-pointer must agree with the rate the returned
        // buffer reports.
        EXPECT_EQ(format.samplesPerSecond, c.rate) << c.name;
    }
}

// Each case breaks one thing: the magic, the form type, a missing chunk, a format field out of
// range, a length that overruns the bytes, or an extensible sub-format that is absent, foreign or
// short.
TEST(WavReader, DamagedFilesAreRefused) {
    struct Case {
        const char* name;
        std::string file;
    };
    // The same two-sample data chunk follows most damaged format chunks, so a refusal there can
    // only come from the format chunk or the file header.
    const std::string data = chunk("data", pcm16({1, 2}));
    const Case cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + riff("").substr(4)},
        {"not WAVE", "RIFF\x04\x00\x00\x00" "AVI "},
        {"no format", riff(data)},
        {"no data", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)))},
        {"compressed", riff(chunk("fmt ", fmtBody(2, 1, 22050, 4)) + data)},
        {"three channels", riff(chunk("fmt ", fmtBody(1, 3, 22050, 16)) + data)},
        {"24 bits", riff(chunk("fmt ", fmtBody(1, 1, 22050, 24)) + data)},
        {"rate zero", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + data)},
        {"short format", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16).substr(0, 10)) + data)},
        {"format runs past the end", riff(std::string("fmt \x40\x00\x00\x00", 8) + fmtBody(1, 1, 22050, 16))},
        {"chunk header cut", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + "dat")},
        {"extensible float", riff(chunk("fmt ", extensibleBody(1, 22050, 32, 3)) + data)},
        {"extensible PCM of 24 bits", riff(chunk("fmt ", extensibleBody(1, 22050, 24, 1)) + data)},
        {"extensible with a foreign sub-format",
         riff(chunk("fmt ", extensibleBody(1, 22050, 16, 1, std::string(14, '\x55'))) + data)},
        {"extensible without its sub-format", riff(chunk("fmt ", extensibleBody(1, 22050, 16, 1).substr(0, 24)) + data)},
        {"extensible whose extra size stops short",
         riff(chunk("fmt ", extensibleBody(1, 22050, 16, 1, kSubFormatTail, 0)) + data)},
    };
    // The format pointer is null here, so every refusal path must cope without a header to fill,
    // and each must still leave a non-empty reason.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(readWav(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), nullptr, &why), nullptr)
            << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

}  // namespace
