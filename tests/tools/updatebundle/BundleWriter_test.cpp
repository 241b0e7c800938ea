// The bundle writer's file output: every size, the empty one included, lands byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/updatebundle/BundleWriter.h"

namespace {

// Each case writes its bytes to a file named after it in the current folder, reads that file back
// whole and compares it, so a lost, added or changed byte fails the case.
TEST(BundleWriter, WritesEveryByteOfAnySizeIncludingNone) {
    const struct {
        const char* name;
        updatebundle::Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x7F}},
        {"a few bytes", {1, 2, 3, 0, 5}},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("written-") + c.name + ".bin";
        // Removing first stops a file left from an earlier run from passing when the write creates
        // nothing; a missing file only makes remove return false.
        std::filesystem::remove(path);
        ASSERT_TRUE(updatebundle::WriteBytes(path, c.bytes)) << c.name;
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses make this a variable rather than a function declaration; the
        // stream iterators copy every byte as is, so the empty file gives an empty vector.
        const updatebundle::Bytes back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(back, c.bytes) << c.name;
        std::filesystem::remove(path);
    }
}

}  // namespace
