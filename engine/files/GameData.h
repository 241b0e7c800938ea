// The check that the game's data is there before anything is built on it, and the message that
// ends a run whose data turns out damaged.
#pragma once

// Whether the game's data is there in a layout the resource lookup serves: a data folder named
// `shortName` or "<shortName><n>" (n from 0 to 31), or a pack "<shortName><n>.apk" that mounts.
// If not, one error box names the first pack (or the first one there but damaged) and what is
// wrong with it, and the answer is false: the game cannot run.
bool checkGameData(const char* shortName);

// The same error box for a pack entry found damaged while the game runs ("is damaged: <why>").
void reportDamagedDataPack(const char* packFile, const char* why);
