// The game's ".cfg" files on arbitrary bytes: the same bytes are read as the player's whole
// "user.cfg" (through the engine's settings reading, with the held ranges, the saved progress,
// the high-score table and the random levels its settings scale) and as a level file (the level
// record and every figure the play screen derives from it). Settings saved and read again must
// give the same names and values, and the store must hold what the file's lines say.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/facade/EngineState.h"
#include "engine/settings/ConfigStore.h"
#include "game/board/RandomSource.h"
#include "game/level/LevelRecord.h"
#include "game/level/Progress.h"
#include "platform/Backends.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

bool WriteFile(const char* path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

Engine& SettingsEngine() {
    static Engine* made = [] {
        (void)fuzzguard::EnterScratchFolder("game_cfg_fuzz");
        std::filesystem::create_directories("Pelmo/configs");
        platform::startBackend("headless");
        platform::setMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
        auto* e = new Engine();
        setEngine(e);
        e->state().files_.packs.mount("Pelmo");
        return e;
    }();
    return *made;
}

// What the store holds after reading `data`, as the reader has always taken a file: lines of at most
// 1023 bytes (a longer one goes on as the next), each up to its first NUL byte; a byte-order mark
// before the first; none with a control byte; a name read again takes the newer value unless it
// stands bare; texts held to the engine's length; names without regard to ASCII case.
void CheckReadLineByLine(const ConfigStore& store, const uint8_t* data, size_t size) {
    std::vector<std::pair<std::string, std::string>> model;
    std::map<std::string, size_t> byName;
    const auto heldText = [](std::string_view t) { return std::string(t.substr(0, FixedString::kMaxChars)); };
    bool first = true;
    for (size_t pos = 0; pos < size;) {
        char line[1024];
        size_t n = 0;
        while (pos < size && n < sizeof line - 1) {
            line[n++] = static_cast<char>(data[pos++]);
            if (line[n - 1] == '\n') break;
        }
        line[n] = 0;
        char* text = line;
        if (first && std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
        first = false;
        bool control = false;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            control |= (*p < 0x20 && *p != '\t' && *p != '\r' && *p != '\n') || *p == 0x7F;
        std::string_view key, value;
        bool keyOnly = false;
        if (control || !splitConfigLine(text, key, value, &keyOnly)) continue;
        std::string folded = heldText(key);
        for (char& c : folded) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const auto found = byName.find(folded);
        if (found == byName.end()) {
            byName.emplace(folded, model.size());
            model.emplace_back(heldText(key), heldText(value));
        } else if (!keyOnly) {
            model[found->second].second = heldText(value);
        }
    }
    if (static_cast<size_t>(store.count()) != model.size()) __builtin_trap();
    for (size_t i = 0; i < model.size(); ++i) {
        if (store.entry(static_cast<int>(i)).name() != model[i].first) __builtin_trap();
        if (store.entry(static_cast<int>(i)).value() != model[i].second) __builtin_trap();
    }
}

// The round trip of the player's file: what save() writes, load() reads back unchanged.
void CheckSavedSettingsReadBack(const uint8_t* data, size_t size) {
    ConfigStore first;
    first.setDefaultSave(true);
    first.load("user.cfg");
    CheckReadLineByLine(first, data, size);
    if (!first.save("again.cfg")) return;
    ConfigStore second;
    second.setDefaultSave(true);
    second.load("again.cfg");
    if (second.count() != first.count()) __builtin_trap();
    for (int i = 0; i < first.count(); ++i) {
        if (first.entry(i).name() != second.entry(i).name()) __builtin_trap();
        if (first.entry(i).value() != second.entry(i).value()) __builtin_trap();
    }
}

void ReadAsUserSettings(Engine& e, uint8_t challenges) {
    e.services().readSettingsFiles(e);
    setDefaultSettings(e);
    // The high-score table reads its rows so.
    for (int i = 1; i <= 5; ++i) {
        FixedString value, name;
        value.format("highScoreValue%d", i);
        name.format("highScoreName%d", i);
        (void)e.getVarInt(value);
        (void)e.getVarString(name);
    }
    // The random mode scales its levels from these settings.
    SeededRandom random(challenges);
    LevelRecord record(e, random);
    record.setRandomMode(true);
    record.setChallengeCount(challenges);
    for (int level : {1, 2, e.getVarInt("level"), e.getVarInt("maxLevel")}) {
        record.generateRandomLevel(level);
        (void)record.timeBonusPoints();
        (void)record.chainBonusPoints(64);
    }
    recordLevelWon(e, record);
    recordTimeUp(e, record);
    (void)resultOfGoal(e, record);
    recordProgressOnExit(e, record, false);
    recordProgressOnExit(e, record, true);
    e.settings().clear();
}

void ReadAsLevelFile(Engine& e, uint8_t challenges) {
    SeededRandom random(challenges);
    LevelRecord record(e, random);
    record.setChallengeCount(challenges);
    record.loadLevelConfig(1, (challenges & 1) != 0);
    (void)record.scoreFraction(record.getWinScore() / 2);
    (void)record.timeFraction();
    (void)record.timeBonusPoints();
    (void)record.chainBonusPoints(81);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            FixedString cell = record.getSpace(x, y);
            (void)cell.toNarrow();
        }
    recordLevelWon(e, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Engine& e = SettingsEngine();
    // The first byte is the number of retries the level has had.
    const uint8_t challenges = data[0];
    if (!WriteFile("user.cfg", data + 1, size - 1) || !WriteFile("Pelmo/configs/map1.cfg", data + 1, size - 1) ||
        !WriteFile("Pelmo/configs/tutorial1.cfg", data + 1, size - 1))
        std::abort();
    CheckSavedSettingsReadBack(data + 1, size - 1);
    ReadAsUserSettings(e, challenges);
    ReadAsLevelFile(e, challenges);
    return 0;
}
