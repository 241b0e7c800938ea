// The working copy of the generated library folder.
#include "GeneratedLibrary_helpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "storefront/core/files/DataRoot.h"
#include "storefront/core/pack/PackDirectory.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/object/CResourceListRegistry.h"

namespace fs = std::filesystem;

namespace sfgen_test {

// The current folder is saved before the constructor changes it, so the destructor can return to
// it.
LibraryFolder::LibraryFolder() : previous_(fs::current_path().string())
{
    path_ = (fs::current_path() / "library").string();
    std::error_code ec;
    // Any copy left from an earlier run is removed first; errors go to ec and are not checked.
    fs::remove_all(path_, ec);
    fs::copy(PELMO_LIBRARY_DATA, path_, fs::copy_options::recursive, ec);
    fs::current_path(path_);
    // The current folder has just changed, so the resource lists are relocated to it.
    GetResourceListRegistry().RelocateAll();
}

LibraryFolder::~LibraryFolder()
{
    // The packs are unmounted and disabled before the folder is restored, and the lists are
    // relocated last, against the folder restored.
    CPackDirectory::Instance().UnmountAll();
    PacksEnabled() = false;
    fs::current_path(previous_);
    GetResourceListRegistry().RelocateAll();
}

void LibraryFolder::MountPacks()
{
    for (const char* pack : {"Application.dat", "Channel.dat"})
        CPackDirectory::Instance().AddPack(pack, true, 0, "/", false, kFileVerbatim);
    // Reads look in the mounted packs before the disk.
    PacksEnabled() = true;
    // The lists are relocated again so they now see the mounted packs.
    GetResourceListRegistry().RelocateAll();
}

std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
    // Sorting gives a stable order that does not depend on the directory walk.
    std::sort(files.begin(), files.end());
    return files;
}

bool IsTextObjectFile(const std::string& relative)
{
    auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        return relative.size() >= t.size() && relative.compare(relative.size() - t.size(), t.size(), t) == 0;
    };
    return relative.rfind("Resources/", 0) == 0 && (endsWith(".txt") || endsWith(".JWindowSkin"));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sfgen_test
