// The build tools asked for help or given an option they do not know: each shows its usage line
// (on stdout for help, on stderr with status 2 for the unknown option) and writes nothing, never
// taking the option for the file or folder it would write.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolderTest.h"

// environ is the POSIX process environment, handed to posix_spawn so each tool runs with the
// test's own variables.
extern char** environ;

namespace {

// status stays -1 when the spawn fails or the child does not exit normally, so such a run never
// matches an expected 0 or 2.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class ToolUsageTest : public ScratchFolderTest {
protected:
    // A file that does not open gives an empty string, since nothing is read from it.
    std::string readAll(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the tool in the scratch folder with `args`, its output streams into files there.
    Outcome run(const char* tool, const std::vector<std::string>& args) const {
        const std::string work = at("work");
        std::filesystem::create_directories(work);
        const std::string outFile = at("out.txt"), errFile = at("err.txt");
        // The actions run in the child before the tool starts: stdout and stderr go to truncated
        // files and the working folder becomes work, so any file the tool writes by a relative
        // path lands where wroteNothing looks.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
        std::vector<std::string> all = {tool};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // a.data() gives the writable char pointers argv needs; the strings in all live until the
        // spawn has copied them.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        Outcome o;
        pid_t pid = -1;
        // posix_spawn runs the path exactly as given, with no PATH search; waitpid then blocks
        // until the child ends, so both output files are complete before they are read.
        if (posix_spawn(&pid, tool, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        o.out = readAll(outFile);
        o.err = readAll(errFile);
        return o;
    }

    // True only when work exists and holds no entries; an error from is_empty counts as something
    // written.
    bool wroteNothing() const {
        std::error_code ec;
        return std::filesystem::is_empty(at("work"), ec) && !ec;
    }
};

struct Tool {
    const char* name;
    const char* path;
    // with swaps each "OPTION" for the option under test; for example, icongen's {"OPTION", "id"}
    // with "-h" becomes {"-h", "id"}.
    std::vector<std::string> filled;  // a call of the right length, with the option placed in it
};

// The list is built once, on the first call, and shared by every test.
const std::vector<Tool>& tools() {
    static const std::vector<Tool> all = {
        {"packer", PELMO_TOOL_PACKER, {"OPTION", "p", "x.apk"}},
        {"icongen", PELMO_TOOL_ICONGEN, {"OPTION", "id"}},
        {"datagen", PELMO_TOOL_DATAGEN, {"OPTION", "review", "fonts", "sf2"}},
        {"framesheet", PELMO_TOOL_FRAMESHEET, {"--position", "-3", "4", "in.tga", "OPTION"}},
        {"storefrontgen", PELMO_TOOL_STOREFRONTGEN, {"OPTION", "fonts"}},
        {"updatebundle", PELMO_TOOL_UPDATEBUNDLE, {"OPTION"}},
    };
    return all;
}

std::vector<std::string> with(std::vector<std::string> args, const std::string& option) {
    for (std::string& a : args)
        if (a == "OPTION") a = option;
    return args;
}

TEST_F(ToolUsageTest, HelpShowsTheUsageLineOnStdoutAndWritesNothing) {
    for (const Tool& t : tools()) {
        for (const char* help : {"--help", "-h"}) {
            // Each help flag is tried alone and in a call of full length, so a tool fails here if
            // it reads the flag as the file or folder it would write.
            for (const std::vector<std::string>& args : {std::vector<std::string>{help}, with(t.filled, help)}) {
                const Outcome o = run(t.path, args);
                const std::string usage = std::string("usage: ") + t.name;
                EXPECT_EQ(o.status, 0) << t.name << " " << help << " (" << args.size() << " arguments)";
                // rfind from position 0 returns 0 only when the output starts with the usage line.
                EXPECT_EQ(o.out.rfind(usage, 0), 0u) << t.name << " " << help << ": " << o.out;
                EXPECT_TRUE(o.err.empty()) << t.name << " " << help << ": " << o.err;
                EXPECT_TRUE(wroteNothing()) << t.name << " " << help;
            }
        }
    }
}

TEST_F(ToolUsageTest, AnUnknownOptionIsNamedWithTheUsageOnStderr) {
    for (const Tool& t : tools()) {
        const Outcome o = run(t.path, with(t.filled, "--bogus"));
        EXPECT_EQ(o.status, 2) << t.name;
        EXPECT_NE(o.err.find(std::string(t.name) + ": unknown option --bogus"), std::string::npos) << t.name << ": " << o.err;
        EXPECT_NE(o.err.find(std::string("usage: ") + t.name), std::string::npos) << t.name << ": " << o.err;
        EXPECT_TRUE(o.out.empty()) << t.name << ": " << o.out;
        EXPECT_TRUE(wroteNothing()) << t.name;
    }
}

// The forms each tool takes stay its own: the update tool's second form is an option too.
TEST_F(ToolUsageTest, AWrongNumberOfArgumentsShowsTheUsageOnStderr) {
    for (const Tool& t : tools()) {
        // With no arguments, argv holds only the tool's path.
        const Outcome o = run(t.path, {});
        EXPECT_EQ(o.status, 2) << t.name;
        EXPECT_NE(o.err.find(std::string("usage: ") + t.name), std::string::npos) << t.name << ": " << o.err;
    }
    // updatebundle given --for-game with two operands must still refuse with status 2 and leave
    // work empty.
    const Outcome o = run(PELMO_TOOL_UPDATEBUNDLE, {"--for-game", "a", "b"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("usage: updatebundle"), std::string::npos) << o.err;
    EXPECT_TRUE(wroteNothing());
}

}  // namespace
