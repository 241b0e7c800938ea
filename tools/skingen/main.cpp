// Writes the library's window skins, deterministically: "Plain" (the classic theme every menu
// session starts from) and "Glass" (an alpha theme drawn from colours alone).
//
//   skingen <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Skin {
    const char* name;
    const char* body;
};

// Object text files: the class line, then the body in tab-indented "name=value" lines, CR LF ends.
// A property declared as "Category/Name" is written by its name alone.
const Skin kSkins[] = {
    {"Plain", "CJWindowClassicTheme\r\n{\r\n}\r\n"},
    {"Glass",
     "CJWindowAlphaTheme\r\n"
     "{\r\n"
     "\tOptions=CAlphaSkinData\r\n"
     "\t{\r\n"
     "\t\tShortcut Key Highlight Color=255,214,92\r\n"
     "\t\tBackground Color=22,34,52\r\n"
     "\t\tSelect Color=58,96,140\r\n"
     "\t\tSpace Between Controls=6\r\n"
     "\t\tMargin=10\r\n"
     "\t\tWindow Border=CAlphaSkinBorder\r\n"
     "\t\t{\r\n"
     "\t\t\tBackground Color=22,34,52,220\r\n"
     "\t\t}\r\n"
     "\t\tButton Border=CClassicSkinBorder\r\n"
     "\t\t{\r\n"
     "\t\t\tBackground Color=80,120,170,96\r\n"
     "\t\t\tTop Outer Color=255,255,255,72\r\n"
     "\t\t\tTop Inner Color=255,255,255,32\r\n"
     "\t\t\tBottom Inner Color=0,0,0,96\r\n"
     "\t\t\tBottom Outer Color=0,0,0,160\r\n"
     "\t\t}\r\n"
     "\t\tHover Button Border=CClassicSkinBorder\r\n"
     "\t\t{\r\n"
     "\t\t\tBackground Color=120,170,230,128\r\n"
     "\t\t}\r\n"
     "\t\tSpace Around Text=2\r\n"
     "\t}\r\n"
     "}\r\n"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const Skin& skin : kSkins) {
        const std::filesystem::path path = folder / (std::string(skin.name) + ".JWindowSkin");
        const std::filesystem::path temporary = folder / (std::string(skin.name) + ".JWindowSkin.tmp");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << skin.body;
            if (!out.flush()) {
                std::fprintf(stderr, "skingen: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            std::fprintf(stderr, "skingen: cannot replace %s: %s\n", path.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::printf("skingen: %zu skins into %s\n", sizeof kSkins / sizeof kSkins[0], folder.c_str());
    return 0;
}
