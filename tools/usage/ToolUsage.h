// How every build tool answers a call that is not a run: --help or -h shows its usage on stdout and
// ends well; an option it does not know shows the usage on stderr and ends with status 2. Each is
// judged before any argument is taken as a file or folder, so "--help" never becomes one.
#pragma once

#include <cstdio>
#include <cstring>

namespace toolusage {

// The status the tool ends with when it should not run, or -1 when its arguments are for it to
// take. `first` is where its own file and folder arguments start (after the options it parsed).
inline int answer(int argc, char** argv, int first, const char* usage) {
    const char* tool = argc > 0 ? argv[0] : "tool";
    if (const char* slash = std::strrchr(tool, '/')) tool = slash + 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    for (int i = first; i < argc; ++i) {
        // "-" alone is a name, and so is anything the tool's own options consumed before `first`.
        if (argv[i][0] == '-' && argv[i][1] != 0) {
            std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
            std::fputs(usage, stderr);
            return 2;
        }
    }
    return -1;
}

}  // namespace toolusage
