// Reading the project includes of source files and matching them against one-way layer rules.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace layers {

// One include line of a source file, with the repository path it names.
struct IncludeLine {
    std::string file;      // repository path of the including file
    int line = 0;          // 1-based
    std::string target;    // repository path of the included file, "" when it names no repository file
};

// A layer may not reach any of the folders or files in `forbidden`. `except` lists files or folders
// inside `layer` that the rule leaves out.
struct LayerRule {
    std::string name;
    std::string layer;
    std::vector<std::string> forbidden;
    std::vector<std::string> except;
};

// Test output names a rule by its name alone.
inline void PrintTo(const LayerRule& rule, std::ostream* os) { *os << rule.name; }

// Every #include of a source file, each resolved the way the compiler does for quoted names: next
// to the including file first, then from the repository root. Include names that reach outside the
// repository (system headers) come back with an empty target.
std::vector<IncludeLine> ReadIncludes(const std::filesystem::path& root, const std::string& file);

// The repository paths of the source files (.h, .hpp, .inl, .c, .cc, .cpp) below a folder, sorted.
std::vector<std::string> SourceFilesBelow(const std::filesystem::path& root, const std::string& folder);

// Whether a repository path lies inside a folder ("a/b" holds "a/b/c.h", not "a/bc.h").
bool IsInside(const std::string& path, const std::string& folder);

// The include lines of the rule's layer that break it, as "file:line -> target" texts.
std::vector<std::string> Violations(const std::filesystem::path& root, const LayerRule& rule);

// The lines of the layer's source files (less the excepted ones) that call `function`, as
// "file:line -> function" texts. Comments after "//" and string literals are not calls; a
// declaration counts only when it is written as a call would be, so headers declare the function
// inside the excepted folders.
std::vector<std::string> Calls(const std::filesystem::path& root, const LayerRule& rule, const std::string& function);

}  // namespace layers
