// The generator makes the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/datagen/GeneratedData_helpers.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    FILE* f = std::fopen(p.string().c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

TEST(GeneratorRuns, ASecondRunGivesTheSameBytes) {
    // The second run writes under the working directory and starts from an empty folder, so no
    // earlier output is compared.
    const fs::path again = fs::current_path() / "datagen-again";
    fs::remove_all(again);
    const std::string command = std::string("\"") + PELMO_DATAGEN + "\" \"" + (again / "Pelmo").string() + "\" \"" +
                                (again / "review").string() + "\" \"" + PELMO_DEJAVU_DIR + "\" \"" + PELMO_SOUNDFONT + "\" > /dev/null 2>&1";
    // Runs the generator on two output folders and the two build-supplied paths, discarding its
    // console output; a non-zero exit status stops the test.
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(gendata::folder())) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), gendata::folder());
        // A file that cannot be opened reads as empty, and a mismatch reports its relative path.
        EXPECT_TRUE(slurp(e.path()) == slurp(again / "Pelmo" / rel)) << rel.string();
        ++compared;
    }
    size_t made = 0;
    for (const auto& e : fs::recursive_directory_iterator(again / "Pelmo")) made += e.is_regular_file();
    // Equal counts show the second run made no file the first lacks. The lower bound keeps a
    // near-empty reference folder from passing.
    EXPECT_EQ(made, compared);
    EXPECT_GT(compared, 400u);
    fs::remove_all(again);
}

}  // namespace
