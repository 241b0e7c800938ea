// Turns a TGA picture into a ".Frame" sheet through the library's own frame writers.
//
//   framesheet [--position X Y | --hot-spot X Y] [--lossless | --quality Q] <picture.tga> <sheet.Frame>
//
// The sheet keeps the frame's position (a hot spot (x, y) is the position (-x, -y)). Without
// --lossless the sheet holds a JPEG colour plane when that is much smaller than the lossless form.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FrameFiles.h"
#include "ToolUsage.h"
#include "storefront/graphics/CFrame.h"

namespace {

constexpr const char* kUsage =
    "usage: framesheet [--position X Y | --hot-spot X Y] [--lossless | --quality Q] <picture.tga> <sheet.Frame>\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool ParseInt(const char* text, long low, long high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int x = 0, y = 0, quality = 92;
    bool lossless = false;
    // Help first: the option loop below takes any other option it does not know for a mistake.
    if (const int status = toolusage::answer(argc, argv, argc, kUsage); status >= 0) return status;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        if ((option == "--position" || option == "--hot-spot") && i + 2 < argc) {
            if (!ParseInt(argv[i + 1], -32768, 32767, x) || !ParseInt(argv[i + 2], -32768, 32767, y)) return Usage();
            if (option == "--hot-spot") {
                x = -x;
                y = -y;
            }
            i += 2;
        } else if (option == "--quality" && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 100, quality)) return Usage();
        } else if (option == "--lossless") {
            lossless = true;
        } else {
            return Usage();
        }
    }
    // The options' own values (a negative position) are read above; only the two names are judged here.
    if (const int status = toolusage::answer(argc, argv, i, kUsage); status >= 0) return status;
    if (argc - i != 2) return Usage();
    std::string why;
    CFrame* frame = sfgen::ReadTgaFile(argv[i], why);
    if (frame == nullptr) {
        std::fprintf(stderr, "framesheet: %s\n", why.c_str());
        return 1;
    }
    const bool written = sfgen::WriteFrameSheetFile(argv[i + 1], *frame, x, y, quality, lossless, why);
    std::printf("framesheet: %s -> %s (%u x %u)\n", argv[i], argv[i + 1], frame->GetWidth(), frame->GetHeight());
    delete frame;
    if (!written) {
        std::fprintf(stderr, "framesheet: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
