// Every damaged fixture fails softly in its reader (the address sanitizer watches for over-reads).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/ImageFormats/JpegCodec.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace {

std::vector<uint8_t> Fixture(const char* name)
{
    // PELMO_SOURCE_DIR is a build-time path; a missing fixture fails the expectation and yields an
    // empty vector, so the case still runs.
    std::string path = std::string(PELMO_SOURCE_DIR) + "/tests/storefront/graphics/malformed/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool OpenBytes(CFileBuf& file, const std::vector<uint8_t>& bytes)
{
    // Allocating one extra byte keeps the block non-null even for an empty fixture; the block goes
    // to the CMemoryStream and is not freed here.
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    return file.Attach(new CMemoryStream(block, static_cast<uint32_t>(bytes.size())), kFileRead);
}

// Counts fatal reports through the hook; each case resets it so counts never carry over.
int s_fatal = 0;
void CountFatal(const char*, const char*, int) { ++s_fatal; }

}  // namespace

TEST(MalformedInputs, EachReaderRefusesItsDamagedFixtures)
{
    // The hook is installed for the whole loop and cleared at the end so later tests see the
    // default handling.
    SetGraphicsFatalHook(CountFatal);
    enum Reader { Tga, FrameFile, Sheet, Jpeg };
    struct Case {
        const char* file;
        Reader reader;
        int fatal;  // the corrupt-row message is the one fatal report a reader may give
    } cases[] = {
        {"tga_run_past_row.tga", Tga, 1},       {"tga_truncated_literal.tga", Tga, 0},
        {"tga_plain_short.tga", Tga, 0},        {"tga_id_past_end.tga", Tga, 0},
        {"tga_header_only.tga", Tga, 0},        {"frm_plane_oversize.frm16", FrameFile, 0},
        {"frm_row_offset_out.frm16", FrameFile, 0}, {"frm_run_past_width.frm16", FrameFile, 0},
        {"frm_truncated.frm16", FrameFile, 0},  {"sheet_size_mismatch.Frame", Sheet, 0},
        {"sheet_jpeg_length_past_end.Frame", Sheet, 0}, {"jpeg_header_cut.jpg", Jpeg, 0},
        {"tga_huge_size_little_data.tga", Tga, 0},
    };
    for (const Case& c : cases) {
        s_fatal = 0;
        std::vector<uint8_t> bytes = Fixture(c.file);
        CFrame frame;
        bool read = false;
        switch (c.reader) {
        case Tga: read = LoadTgaIntoFrame(frame, bytes.data(), bytes.size(), c.file, nullptr, 32); break;
        case FrameFile:
        case Sheet: {
            CFileBuf file;
            ASSERT_TRUE(OpenBytes(file, bytes)) << c.file;
            read = c.reader == Sheet ? frame.ReadFrameSheet(file) : frame.ReadFrameFile(file);
            break;
        }
        case Jpeg: {
            // For JPEG, success is judged by non-null pixels, which the caller must release with
            // free.
            DecodedJpeg out = DecodeJpegMemory(bytes.data(), bytes.size());
            read = out.pixels != nullptr;
            std::free(out.pixels);
            break;
        }
        }
        // Every fixture must fail its reader, and only the TGA run that passes its row may raise
        // the single fatal report.
        EXPECT_FALSE(read) << c.file;
        EXPECT_EQ(s_fatal, c.fatal) << c.file;
    }
    // A stream cut inside its picture data still decodes, finished with an end marker.
    std::vector<uint8_t> cut = Fixture("jpeg_data_cut.jpg");
    // Unlike the cut header above, a stream cut in its picture data still yields pixels.
    DecodedJpeg out = DecodeJpegMemory(cut.data(), cut.size());
    EXPECT_NE(out.pixels, nullptr);
    std::free(out.pixels);
    SetGraphicsFatalHook(nullptr);
}
