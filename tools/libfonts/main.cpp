// Lays out the storefront library's fonts: DejaVu Sans as "!default.ttf" and the font object files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct FontFile {
    const char* name;   // library entry name (the file is name + ".font.txt")
    const char* face;   // file in the font folder
    int pointSize;
};

// The menus are designed at 1024 x 768; their text face is a plain, even sans serif.
const FontFile kFonts[] = {
    {"Kelvane Main 1024", "!default.ttf", 14},
};

bool WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: libfontgen <DejaVu folder> <library folder>\n");
        return 2;
    }
    std::filesystem::path dejavu = argv[1], resources = std::filesystem::path(argv[2]) / "Resources";
    std::error_code error;
    std::filesystem::create_directories(resources, error);
    std::filesystem::copy_file(dejavu / "DejaVuSans.ttf", resources / "!default.ttf",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "libfontgen: cannot copy DejaVuSans.ttf: %s\n", error.message().c_str());
        return 1;
    }
    for (const FontFile& font : kFonts) {
        std::string text = "CFont\r\n{\r\n\tFont Family=" + std::string(font.face) +
                           "\r\n\tBlit Type=Transparent Mask\r\n\tGenerated Color=255,255,255,255\r\n\tPoint Size=" +
                           std::to_string(font.pointSize) + "\r\n}\r\n";
        if (!WriteText(resources / (std::string(font.name) + ".font.txt"), text)) {
            std::fprintf(stderr, "libfontgen: cannot write %s\n", font.name);
            return 1;
        }
    }
    return 0;
}
