// The game's pack holds every generated file, byte for byte, under the key the engine looks up.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/files/PackFile.h"
#include "tools/datagen/GeneratedData_helpers.h"

namespace {

namespace fs = std::filesystem;

TEST(GeneratedPack, HoldsEveryGeneratedFileUnderItsLookupKey) {
    const std::string packPath = std::string(PELMO_DIST_DIR) + "/Pelmo0.apk";
    std::FILE* f = std::fopen(packPath.c_str(), "rb");
    ASSERT_NE(f, nullptr) << packPath;
    std::vector<pack::Entry> entries;
    std::string why;
    ASSERT_TRUE(pack::readDirectory(f, fs::file_size(packPath), entries, why)) << why;
    std::map<std::string, pack::Entry> byName;
    for (const pack::Entry& e : entries) byName[e.name] = e;

    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(gendata::folder())) {
        if (!e.is_regular_file()) continue;
        ++files;
        const std::string rel = fs::relative(e.path(), gendata::folder()).generic_string();
        const auto it = byName.find("Pelmo/" + rel);
        ASSERT_NE(it, byName.end()) << rel;
        const std::vector<uint8_t> want = gendata::read(rel);
        std::vector<uint8_t> have(it->second.length);
        ASSERT_EQ(std::fseek(f, static_cast<long>(it->second.offset), SEEK_SET), 0) << rel;
        ASSERT_EQ(std::fread(have.data(), 1, have.size(), f), have.size()) << rel;
        EXPECT_TRUE(have == want) << rel;
    }
    std::fclose(f);
    EXPECT_EQ(entries.size(), files);
    // The settings file the engine reads at start-up sits at the pack's top.
    EXPECT_TRUE(byName.count("Pelmo/game.cfg"));
}

}  // namespace
