// The main of every test binary. CTest runs a suite's cases one after another in one process (or a
// case alone, where its suite asks for a process of its own), many processes at once, from one
// working folder per binary; each case moves into a scratch folder of its own, made fresh before
// it starts and removed after it ends, so cases that write files by relative name never meet, in
// one process or across processes.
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

// SDL keeps its error text for a thread of ours in a block of its own thread storage, which only
// SDL's own threads give back (a message box's thread that SDL answered with an error leaves one);
// the game's display checks pass over SDL's blocks the same way (tests/lsan.supp).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n";
}

namespace {

namespace fs = std::filesystem;

// Starts each case in a new empty folder below the process's working folder. A case that changed
// the working folder itself is taken back before the next one starts.
class CaseFolders : public ::testing::EmptyTestEventListener {
public:
    explicit CaseFolders(fs::path base) : base_(std::move(base)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        std::error_code ec;
        own_ = base_ / ("case_" + std::to_string(::getpid()) + "_" + std::to_string(++count_));
        fs::remove_all(own_, ec);
        if (!fs::create_directories(own_, ec) || ec || ::chdir(own_.c_str()) != 0) {
            // The process's own folder is still a folder no other process shares.
            own_.clear();
            if (::chdir(base_.c_str()) != 0) {}
        }
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        if (::chdir(base_.c_str()) != 0 || own_.empty()) return;
        std::error_code ec;
        // A case may leave read-only folders behind; they go too.
        for (auto it = fs::recursive_directory_iterator(own_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(own_, ec);
    }

private:
    fs::path base_;
    fs::path own_;
    unsigned count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::error_code ec;
    const fs::path start = fs::current_path(ec);
    const fs::path own = start / ("process_" + std::to_string(::getpid()));
    fs::remove_all(own, ec);
    const bool moved = fs::create_directories(own, ec) && !ec && ::chdir(own.c_str()) == 0;
    if (moved) ::testing::UnitTest::GetInstance()->listeners().Append(new CaseFolders(own));
    const int result = RUN_ALL_TESTS();
    if (moved) {
        if (::chdir(start.c_str()) == 0) fs::remove_all(own, ec);
    }
    return result;
}
