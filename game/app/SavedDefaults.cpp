// The saved settings the game creates with their defaults: the high-score table and the progress.
#include "game/app/SavedDefaults.h"

#include "engine/Engine.h"
#include "engine/base/FixedString.h"

// Each of the fourteen name and value pairs is created through createVar with the same trailing
// true. Values are kept as text, numbers included. The five high-score values fall by 50000 a
// rank, from first to fifth.
void createSavedDefaults(Engine& engine) {
    static const char* const kDefaults[][2] = {
        {"highScoreName1", "Tessaly Works"}, {"highScoreValue1", "300000"},
        {"highScoreName2", "Z-Bop Rattler"}, {"highScoreValue2", "250000"},
        {"highScoreName3", "DJ Tamsk Nine"}, {"highScoreValue3", "200000"},
        {"highScoreName4", "Captain Orrin"}, {"highScoreValue4", "150000"},
        {"highScoreName5", "Sunny Veldra"},  {"highScoreValue5", "100000"},
        {"level", "1"},                      {"maxLevel", "1"},
        {"tutorialPlayed", "0"},             {"gameMode", "0"},
    };
    for (const auto& entry : kDefaults) engine.createVar(FixedString(entry[0]), FixedString(entry[1]), true);
}
