// The check that the game's data is there before anything is built on it.
#pragma once

// Whether the game's data is there: a data folder named `shortName`, or its first pack
// "<shortName>0.apk" whole. If not, one error box names the pack and what is wrong with it, and
// the answer is false: the game cannot run.
bool checkGameData(const char* shortName);
