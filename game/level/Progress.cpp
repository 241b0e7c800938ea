// Saved progress kept as engine settings.
#include "game/level/Progress.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "game/level/LevelRecord.h"

namespace {

struct SettingDefault {
    const char* key;
    const char* value;
};

constexpr SettingDefault kDefaults[] = {
    {"highScoreName1", "Tessaly Works"}, {"highScoreValue1", "300000"},
    {"highScoreName2", "Z-Bop Rattler"}, {"highScoreValue2", "250000"},
    {"highScoreName3", "DJ Tamsk Nine"}, {"highScoreValue3", "200000"},
    {"highScoreName4", "Captain Orrin"}, {"highScoreValue4", "150000"},
    {"highScoreName5", "Sunny Veldra"},  {"highScoreValue5", "100000"},
    {"level", "1"},                      {"maxLevel", "1"},
    {"tutorialPlayed", "0"},             {"gameMode", "0"},
};

}  // namespace

void setDefaultSettings(Engine& engine) {
    for (const SettingDefault& d : kDefaults) engine.createVar(d.key, d.value, true);
    holdSavedProgress(engine);
}

void holdSavedProgress(Engine& engine) {
    // Said as the engine says its own held settings: a player who edited the file learns why the
    // game did not start where the file said.
    auto hold = [&](const char* key, int low, int high) {
        const int value = engine.getVarInt(key);
        const int held = std::clamp(value, low, high);
        if (held == value) return;
        FixedString written = engine.getVarString(key);
        reportProblem("Settings: %s=%s is outside %d to %d; %d is used.", key, written.toNarrow(), low, high, held);
        engine.setVarInt(key, held);
    };
    // Settings that do not say how many maps there are leave the maps without a last one.
    const int mapCount = engine.getVarInt("mapCount");
    const int maps = mapCount > 0 ? mapCount : kMaxRandomLevel;
    hold("gameMode", 0, 1);
    hold("tutorialPlayed", 0, 1);
    hold("maxLevel", 1, maps);
    // The random mode has no last level; a map number past the last map names no level file.
    hold("level", 1, engine.getVarInt("gameMode") == 0 ? maps : kMaxRandomLevel);
    for (int i = 1; i <= 5; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "highScoreValue%d", i);
        hold(key, 0, INT_MAX);
    }
}

LevelResult resultOfGoal(Engine& engine, const LevelRecord& level) {
    // The random mode has no end: only the last configured map wins the game.
    if (level.isRandomMode()) return LevelResult::LevelWon;
    return level.getLevel() >= engine.getVarInt("mapCount") ? LevelResult::GameWon : LevelResult::LevelWon;
}

void recordLevelWon(Engine& engine, const LevelRecord& level) {
    if (level.isRandomMode() || level.isTutorial()) return;
    if (level.getLevel() > engine.getVarInt("maxLevel")) engine.setVarInt("maxLevel", level.getLevel());
}

void recordTimeUp(Engine& engine, const LevelRecord& level) { engine.setVarInt("level", level.getLevel()); }

void recordProgressOnExit(Engine& engine, const LevelRecord& level, bool goalTaken) {
    // A level whose goal was taken is won from then on, whether the game closes during the win's
    // animation or at the scoreboard: the player continues from the next one, as the scoreboard's
    // continue would have taken them. The last map's win ends the game, which has no next level.
    int next = level.getLevel();
    if (goalTaken && resultOfGoal(engine, level) == LevelResult::LevelWon) ++next;
    engine.setVarInt("level", level.isTutorial() ? 1 : next);
    engine.setVarInt("gameMode", level.isRandomMode() ? 1 : 0);
}
