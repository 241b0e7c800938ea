// The start-up check for the game's data (the resources the game needs served by the lookup, no
// refused pack in their way), and the one error box that names a data pack missing or damaged.
#include "engine/files/GameData.h"

#include <string>

#include "engine/base/Reports.h"
#include "engine/files/ResFile.h"
#include "platform/MessageBox.h"

namespace {

// About 70 characters fit a message box's line on a 640-pixel screen in the desktops' usual fonts.
constexpr size_t kBoxLineWidth = 68;

void showPackProblems(const std::vector<std::string>& sentences) {
    std::string text;
    for (const std::string& sentence : sentences) text += sentence + "\n";
    text += "The game cannot run; please install it again.";
    MessageBoxA(nullptr, wrapForBox(text, kBoxLineWidth).c_str(), "Error", MB_OK | MB_ICONERROR);
}

std::string aboutPack(const std::string& pack, const std::string& why) {
    return "The game's data pack \"" + pack + "\" " + why + ".";
}

// Where a word longer than a line is best broken: after its last '/' that keeps the piece within
// `room`, else at `room`.
size_t breakInWord(const std::string& word, size_t room) {
    const size_t slash = word.rfind('/', room - 1);
    return slash != std::string::npos && slash > 0 ? slash + 1 : room;
}

}  // namespace

std::string wrapForBox(const std::string& text, size_t width) {
    if (width == 0) return text;
    std::string out;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line;
        size_t at = lineStart;
        while (at < lineEnd) {
            size_t wordEnd = text.find(' ', at);
            if (wordEnd == std::string::npos || wordEnd > lineEnd) wordEnd = lineEnd;
            std::string word = text.substr(at, wordEnd - at);
            at = wordEnd < lineEnd ? wordEnd + 1 : lineEnd;
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += word;
            while (line.size() > width) {
                const size_t cut = breakInWord(line, width);
                out += line.substr(0, cut) + "\n";
                line.erase(0, cut);
            }
        }
        out += line;
        if (lineEnd == text.size()) break;
        out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

bool checkGameData(const char* shortName, const std::vector<std::string>& needed) {
    // The lookup as the engine will make it: the same folders and the same packs.
    PackSet data;
    data.mount(shortName);
    // The last pack in the lookup's order that answers for a needed resource: a refused pack
    // before it could hold entries that would have been read in place of the ones served now
    // (its directory cannot say which), so the game would run on other data than its own.
    int lastServing = -1;
    const std::string* lacking = nullptr;
    for (const std::string& name : needed) {
        int number = -1;
        if (!data.findSource(name.c_str(), number)) {
            if (!lacking) lacking = &name;
            continue;
        }
        if (number > lastServing) lastServing = number;
    }
    bool refusedInTheWay = false;
    for (const PackSet::Refusal& r : data.refused()) refusedInTheWay = refusedInTheWay || r.number < lastServing;
    if (!lacking && !refusedInTheWay) {
        // An add-on that does not mount takes nothing the game needs: it plays on without it.
        for (const PackSet::Refusal& r : data.refused())
            reportProblem("%s: %s The game plays without it.", shortName, aboutPack(r.fileName, r.why).c_str());
        return true;
    }
    const std::string mainPack = std::string(shortName) + "0.apk";
    std::vector<std::string> sentences;
    bool mainNamed = false;
    for (const PackSet::Refusal& r : data.refused()) {
        sentences.push_back(aboutPack(r.fileName, r.why));
        mainNamed = mainNamed || r.fileName == mainPack;
    }
    if (lacking && !mainNamed) {
        const bool mainMounted = data.packCount() > 0 && data.packFileName(0) == mainPack;
        sentences.push_back(aboutPack(mainPack, mainMounted ? "lacks " + std::string(shortName) + *lacking : "is missing"));
    }
    showPackProblems(sentences);
    return false;
}

void reportDamagedDataPack(const char* packFile, const char* why) {
    showPackProblems({aboutPack(packFile ? packFile : "", std::string("is damaged: ") + (why ? why : ""))});
}
