// Authors the storefront library's data set into a library folder, deterministically.
//
//   storefrontgen <library folder> <DejaVu folder>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Canvas.h"
#include "FrameFiles.h"
#include "LibraryData.h"
#include "ObjectFiles.h"
#include "ToolUsage.h"
#include "storefront/graphics/CFrame.h"

namespace sfgen {

void LibraryData::fail(const std::string& why)
{
    if (error_.empty()) error_ = why;
}

void LibraryData::object(const std::string& relative, const std::string& authored)
{
    std::string why;
    if (!WriteObjectFile(path(relative), authored, why))
        fail(relative + ": " + why);
    else
        ++objects_;
}

void LibraryData::bytes(const std::string& relative, const std::string& contents)
{
    if (!WriteFileBytes(path(relative), contents)) fail("cannot write " + relative);
}

void LibraryData::frame(const std::string& name, const datagen::Canvas& picture, bool lossless, int x, int y)
{
    std::vector<uint8_t> bgra;
    picture.toBgra(bgra);
    CFrame* frame = MakeFrame32(bgra, static_cast<uint32_t>(picture.width()), static_cast<uint32_t>(picture.height()));
    if (frame == nullptr) {
        fail("empty picture " + name);
        return;
    }
    std::string why;
    // Pictures with photographic detail may go lossy when that is much smaller; the quality keeps
    // edges and text clean.
    if (!WriteFrameSheetFile(path("Cache/Resources/" + name + ".Frame"), *frame, x, y, 92, lossless, why) ||
        !WriteTgaFile(path("Resources/" + name + ".tga"), *frame, why))
        fail(name + ": " + why);
    else
        ++frames_;
    delete frame;
}

}  // namespace sfgen

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: storefrontgen <library folder> <DejaVu folder>\n";
    if (const int status = toolusage::answer(argc, argv, 1, kUsage); status >= 0) return status;
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(root / "Resources", ec);
    sfgen::LibraryData data(root.string(), std::filesystem::absolute(argv[2]).string());
    // The library finds its faces and lists relative to its own folder, as it does at run time.
    std::filesystem::current_path(root, ec);
    if (ec) {
        std::fprintf(stderr, "storefrontgen: cannot enter %s\n", root.c_str());
        return 1;
    }
    sfgen::AuthorLooks(data);
    sfgen::AuthorCatalogue(data);
    sfgen::AuthorFrames(data);
    sfgen::AuthorCursors(data);
    sfgen::AuthorLayoutForm(data);
    sfgen::AuthorPacks(data);
    if (!data.ok()) {
        std::fprintf(stderr, "storefrontgen: %s\n", data.error().c_str());
        return 1;
    }
    std::printf("storefrontgen: %d object files and %d pictures into %s\n", data.objects(), data.frames(),
                data.root().c_str());
    return 0;
}
