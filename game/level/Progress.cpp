// Saved progress kept as engine settings.
#include "game/level/Progress.h"

#include "engine/Engine.h"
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
}

LevelResult resultOfGoal(Engine& engine, const LevelRecord& level) {
    return level.getLevel() >= engine.getVarInt("mapCount") ? LevelResult::GameWon : LevelResult::LevelWon;
}

void recordLevelWon(Engine& engine, const LevelRecord& level) {
    if (level.isRandomMode() || level.isTutorial()) return;
    if (level.getLevel() > engine.getVarInt("maxLevel")) engine.setVarInt("maxLevel", level.getLevel());
}

void recordTimeUp(Engine& engine, const LevelRecord& level) { engine.setVarInt("level", level.getLevel()); }

void recordProgressOnExit(Engine& engine, const LevelRecord& level) {
    engine.setVarInt("level", level.isTutorial() ? 1 : level.getLevel());
    engine.setVarInt("gameMode", level.isRandomMode() ? 1 : 0);
}
