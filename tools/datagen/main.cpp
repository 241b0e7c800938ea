// Authors the game's whole data folder, deterministically, and a review folder beside it.
//
//   datagen <data folder> <review folder> <font folder> <SoundFont>
#include <cstdio>
#include <string>

#include "Authors.h"
#include "ToolUsage.h"

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: datagen <data folder> <review folder> <font folder> <SoundFont>\n";
    // A non-negative status from toolusage::answer ends the run with that status; only a negative
    // one lets the authoring go on.
    if (const int status = toolusage::answer(argc, argv, 1, kUsage); status >= 0) return status;
    // Exactly four operands are needed; a wrong count prints the usage and exits with 2, kept
    // apart from the 1 that reports failed work.
    if (argc != 5) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string out = argv[1], review = argv[2], fonts = argv[3], soundFont = argv[4];
    datagen::DataSet data;
    // Fonts are authored first, and theirs is the only step before writing whose failure stops the
    // run.
    if (!datagen::authorFonts(data, fonts)) return 1;
    datagen::authorConfig(data);
    datagen::authorBoard(data);
    datagen::authorCreatures(data);
    datagen::authorFood(data);
    datagen::authorInterface(data, fonts);
    datagen::authorEffects(data);
    datagen::authorAnims(data);
    datagen::authorWidgets(data);
    datagen::authorEmitters(data);
    datagen::authorTexts(data);
    datagen::authorSounds(data);
    datagen::authorSongs(data);
    std::string why;
    // The review is written only after the data folder has been written; either failure leaves its
    // reason in why, which is printed before exiting with 1.
    if (!data.writeTo(out, why) || !datagen::writeReview(data, review, fonts, soundFont, why)) {
        std::fprintf(stderr, "datagen: %s\n", why.c_str());
        return 1;
    }
    std::printf("datagen: %zu files into %s\n", data.files().size(), out.c_str());
    return 0;
}
