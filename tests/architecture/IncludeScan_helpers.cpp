// Include scanning for the layer rules: a line reader, not a preprocessor, so conditional includes
// count as well (a rule must hold on every configuration).
#include "tests/architecture/IncludeScan_helpers.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <system_error>

namespace fs = std::filesystem;

namespace layers {
namespace {

// The extension must match one entry exactly and with the same case, so "x.H", "x.h.bak" and a
// file with no extension are not source files.
bool IsSource(const fs::path& p) {
    static const char* const kExtensions[] = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    const std::string ext = p.extension().string();
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return ext == e; });
}

// The repository path of `candidate`, or "" when it is no file inside the repository.
std::string RepoPath(const fs::path& root, const fs::path& candidate) {
    std::error_code ec;
    // A folder, a missing path or one that cannot be read all give "" here, because the error code
    // is dropped.
    if (!fs::is_regular_file(candidate, ec)) return {};
    // Both paths are normalized by text alone, so "storefront/blit/../graphics/High.h" becomes
    // "storefront/graphics/High.h"; symbolic links are not followed.
    const fs::path rel = candidate.lexically_normal().lexically_relative(root.lexically_normal());
    // A relative path whose first part is ".." lies outside the root, and an empty one means the
    // two paths could not be related.
    if (rel.empty() || *rel.begin() == "..") return {};
    return rel.generic_string();
}

}  // namespace

bool IsInside(const std::string& path, const std::string& folder) {
    // The character after the prefix must be '/', so "storefront/blitter/X.h" is not inside
    // "storefront/blit", and the folder itself, or an empty path, is never inside.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::vector<IncludeLine> ReadIncludes(const fs::path& root, const std::string& file) {
    // Spaces are allowed around '#', so "  #  include" counts, while a line that starts with "//"
    // fails the leading anchor.
    static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    std::vector<IncludeLine> out;
    std::ifstream in(root / file);
    std::string text;
    // The counter goes up for every line read, matching or not, so the reported line numbers are
    // 1-based file lines.
    int number = 0;
    const fs::path folder = (root / file).parent_path();
    while (std::getline(in, text)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(text, m, kInclude)) continue;
        const std::string name = m[1].str();
        // Each name is tried next to the including file first: "../graphics/High.h" in
        // storefront/blit/Low.cpp resolves to storefront/graphics/High.h.
        std::string target = RepoPath(root, folder / name);
        if (target.empty()) target = RepoPath(root, root / name);
        // Names that resolve neither way, such as <vector> or a missing header, are still
        // recorded, with an empty target.
        out.push_back({file, number, target});
    }
    return out;
}

std::vector<std::string> SourceFilesBelow(const fs::path& root, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // Any error ends the walk quietly, so a missing folder gives an empty list.
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && IsSource(it->path())) out.push_back(RepoPath(root, it->path()));
    }
    // Sorting makes the order of reports the same on every file system, which the tests' expected
    // lists depend on.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Violations(const fs::path& root, const LayerRule& rule) {
    std::vector<std::string> out;
    for (const std::string& file : SourceFilesBelow(root, rule.layer)) {
        if (std::any_of(rule.except.begin(), rule.except.end(), [&](const std::string& e) { return file == e || IsInside(file, e); }))
            continue;
        for (const IncludeLine& inc : ReadIncludes(root, file)) {
            // A line is reported once for each forbidden entry it falls under, so overlapping
            // entries give repeated texts.
            for (const std::string& f : rule.forbidden) {
                if (inc.target == f || IsInside(inc.target, f))
                    out.push_back(inc.file + ":" + std::to_string(inc.line) + " -> " + inc.target);
            }
        }
    }
    return out;
}

std::vector<std::string> Calls(const fs::path& root, const LayerRule& rule, const std::string& function) {
    // The name as a whole word followed by its opening parenthesis.
    const std::regex call("(^|[^A-Za-z0-9_])" + function + R"(\s*\()");
    static const std::regex kStrings(R"("([^"\\]|\\.)*")");
    std::vector<std::string> out;
    for (const std::string& file : SourceFilesBelow(root, rule.layer)) {
        if (std::any_of(rule.except.begin(), rule.except.end(), [&](const std::string& e) { return file == e || IsInside(file, e); }))
            continue;
        std::ifstream in(root / file);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            const size_t comment = text.find("//");
            if (comment != std::string::npos) text.erase(comment);
            // Literals collapse to "", with escaped quotes skipped by the second alternative, so
            // the fixture's "getEngine()" string cannot match.
            text = std::regex_replace(text, kStrings, "\"\"");
            // Each line gives at most one text, however many calls it holds.
            if (std::regex_search(text, call)) out.push_back(file + ":" + std::to_string(number) + " -> " + function);
        }
    }
    return out;
}

}  // namespace layers
