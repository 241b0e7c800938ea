// The game's saved progress: the settings created with their defaults, what a level's end records
// ("level", "maxLevel") and what is written when the game closes ("level", "gameMode").
#pragma once

class Engine;
class LevelRecord;

// Scoreboard modes a level ends in.
enum class LevelResult { TimeUp = 0, LevelWon = 1, GameWon = 2 };

// Creates the saved settings with their defaults; a value already read from the user's file stays,
// held to its range (holdSavedProgress).
void setDefaultSettings(Engine& engine);

// Holds saved progress read from the user's file to what the game can use: "level" to the maps
// (1 .. "mapCount"; 1 .. kMaxRandomLevel in the random mode), "maxLevel" to the maps, "gameMode"
// and "tutorialPlayed" to 0 or 1, high scores to 0 and above. Each value it changes is said on
// standard error, as the engine says the settings it holds.
void holdSavedProgress(Engine& engine);

// The goal bonus was taken: game won on the last configured map ("mapCount"), else level won; a
// level of the endless random mode is always only won.
LevelResult resultOfGoal(Engine& engine, const LevelRecord& level);

// A won map level raises "maxLevel"; random-mode and tutorial levels never change it.
void recordLevelWon(Engine& engine, const LevelRecord& level);

// Time up: the player continues from this level.
void recordTimeUp(Engine& engine, const LevelRecord& level);

// On closing: a tutorial level continues from level 1; a level won (`goalTaken`, the last map's
// win excepted) from the next level; any other from itself. The mode is remembered.
void recordProgressOnExit(Engine& engine, const LevelRecord& level, bool goalTaken);
