// Temporary files beside a target: a copy that fails midway leaves none, a write in progress holds
// its own, and the leftovers of a writer that was killed are cleaned by the next whole write.
// What removes files here runs confined to the scratch folder (tests/ConfinedRun.h).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/files/CopyToTemp.h"
#include "tests/ConfinedRun.h"
#include "tests/PlantedCases.h"
#include "tests/ScratchFolderTest.h"

namespace fs = std::filesystem;

namespace {

class TempFilesTest : public ScratchFolderTest {
protected:
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(root_)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

// The disk fills (here: the process may write no file past 64 KiB) while a 256 KiB file is copied:
// the copy fails and takes its temporary file with it.
TEST_F(TempFilesTest, ACopyThatFailsMidwayLeavesNoTemporaryFile) {
    plant("big.dat", std::string(256 * 1024, 'b'));
    const int code = runConfined(root_.string(), [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        std::string temp;
        return CopyToTempBeside("/big.dat", temp) ? 1 : 0;
    });
    if (code == kNotConfined) GTEST_SKIP() << "no way to confine a child to its folder here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"big.dat"}));
    EXPECT_EQ(fs::file_size(at("big.dat")), 256u * 1024u);
}

TEST_F(TempFilesTest, AWholeCopyIsLeftForItsWriter) {
    plant("small.dat", "content");
    std::string temp;
    ASSERT_TRUE(CopyToTempBeside(at("small.dat"), temp));
    EXPECT_EQ(temp, at("small.dat") + "~tmp");
    std::ifstream in(temp, std::ios::binary);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "content");
}

// A kill between a temporary file's making and its rename leaves it; the next write of the same
// file removes it, and any unique twin made while it was in the way, but never a file that a
// writer still holds, another file's temporaries, a folder, or what a link points at.
TEST_F(TempFilesTest, TheNextWholeWriteCleansWhatAKilledWriterLeft) {
    plant("f.cfg", "old");
    plant("f.cfg~tmp", "left by a kill");
    plant("f.cfg~tmp.0123abcd", "left by a kill while the usual name was taken");
    plant("f.cfg~tmp.89abcdef", "being written by another process");
    plant("f.cfg~tmpx", "not a temporary of f.cfg");
    plant("f.cfg~tmp.0123abcd.bak", "not a temporary name");
    plant("g.cfg~tmp", "another file's");
    plant("outside.txt", "pointed at");
    fs::create_directory(at("h.cfg~tmp"));
    fs::create_symlink("outside.txt", at("f.cfg~tmp.00000000"));
    const int held = ::open(at("f.cfg~tmp.89abcdef").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const int code = runConfined(root_.string(), [] {
        CFileBuf memory;
        if (!memory.Attach(new CMemoryStream, kFileRead | kFileWrite | kFileCreate)) return 3;
        const char text[] = "new";
        if (memory.Write(text, 3) != 3) return 4;
        return memory.CopyToPath("/f.cfg", kFileVerbatim, nullptr) ? 0 : 1;
    });
    ::close(held);
    if (code == kNotConfined) GTEST_SKIP() << "no way to confine a child to its folder here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"f.cfg", "f.cfg~tmp.0123abcd.bak", "f.cfg~tmp.89abcdef", "f.cfg~tmpx",
                                                 "g.cfg~tmp", "h.cfg~tmp", "outside.txt"}));
    std::ifstream in(at("outside.txt"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "pointed at");
}

// A link, a pipe or a socket at the usual temporary name or at a unique twin is cleared by the next
// whole write, never followed or opened; the file a link points at keeps its bytes.
TEST_F(TempFilesTest, ALinkPipeOrSocketAtATemporaryNameIsCleared) {
    for (const char* name : {"f.cfg~tmp", "f.cfg~tmp.0123abcd"}) {
        for (const planted::Plant p : {planted::Plant::SymbolicLink, planted::Plant::NamedPipe, planted::Plant::Socket}) {
            SCOPED_TRACE(testing::Message() << name << ": " << planted::nameOf(p));
            fs::remove_all(root_);
            fs::create_directories(root_);
            plant("f.cfg", "old");
            plant("outside.txt", "pointed at");
            ASSERT_TRUE(planted::plant(p, at(name), at("outside.txt")));
            CFileBuf memory;
            ASSERT_TRUE(memory.Attach(new CMemoryStream, kFileRead | kFileWrite | kFileCreate));
            ASSERT_EQ(memory.Write("new", 3), 3u);
            ASSERT_TRUE(memory.CopyToPath(at("f.cfg").c_str(), kFileVerbatim, nullptr));
            memory.Close();
            EXPECT_EQ(names(), (std::vector<std::string>{"f.cfg", "outside.txt"}));
            EXPECT_EQ(planted::readAll(at("outside.txt")), "pointed at");
            EXPECT_EQ(planted::readAll(at("f.cfg")), "new");
        }
    }
}

// A picture compiled into the cache is put in place the same way: what a killed writer left beside
// it goes with the next whole write, and only that.
TEST_F(TempFilesTest, TheNextWholeCacheWriteCleansWhatAKilledWriterLeft) {
    plant("Cache/Pic.frm", "old");
    plant("Cache/Pic.frm~tmp", "left by a kill");
    plant("Cache/Pic.frm~tmp.0123abcd", "left by a kill while the usual name was taken");
    plant("Cache/Pic.frm~tmpx", "not a temporary of it");
    const CRefString savedRoot = DataRoot();
    DataRoot() = root_.string().c_str();
    CFileBuf memory;
    ASSERT_TRUE(memory.Attach(new CMemoryStream, kFileRead | kFileWrite | kFileCreate));
    ASSERT_EQ(memory.Write("new", 3), 3u);
    const bool copied = memory.CopyToPath("Cache/Pic.frm", 0, nullptr);
    memory.Close();
    DataRoot() = savedRoot;
    ASSERT_TRUE(copied);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(at("Cache"))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Pic.frm", "Pic.frm~tmpx"}));
    EXPECT_EQ(planted::readAll(at("Cache/Pic.frm")), "new");
}

}  // namespace
