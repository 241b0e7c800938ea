// The main of every test binary. CTest runs each test case as its own process, many at once, from
// one working folder per binary; each process moves into a scratch folder of its own so cases that
// write files by relative name never meet. The folder is removed when the process ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/LeakCheckOptions.h"

// Read by the leak checker before main when the build has the sanitizers; options in LSAN_OPTIONS
// still come on top.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return pelmotest::kLeakCheckOptions;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::current_path(ec);
    const fs::path own = base / ("case_" + std::to_string(::getpid()));
    fs::remove_all(own, ec);
    const bool moved = fs::create_directories(own, ec) && !ec && ::chdir(own.c_str()) == 0;
    const int result = RUN_ALL_TESTS();
    if (moved) {
        if (::chdir(base.c_str()) == 0) fs::remove_all(own, ec);
    }
    return result;
}
