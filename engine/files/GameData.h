// The check that the game's data is there before anything is built on it, and the message that
// ends a run whose data turns out damaged.
#pragma once

#include <string>
#include <vector>

// Whether the game's data is there in a layout the resource lookup serves. Every pack
// "<shortName><n>.apk" (n from 0 to 31) that is there must mount, and the lookup (data folders,
// then packs) must answer each of the resources named in `needed` ("/game.cfg",
// "/sprites/cursor.spr"): an add-on pack or a loose folder with a few files beside a missing or
// damaged main pack holds none of the game. If not, one error box names every pack that is there
// and damaged, or else the main pack ("<shortName>0.apk") as missing or lacking what is needed,
// and the answer is false: the game cannot run.
bool checkGameData(const char* shortName, const std::vector<std::string>& needed);

// The same error box for a pack entry found damaged while the game runs ("is damaged: <why>").
void reportDamagedDataPack(const char* packFile, const char* why);

// `text` broken into lines of at most `width` characters, at spaces where it can, else after a
// '/' or, for a word with neither, anywhere: not every desktop wraps a message box's text, and a
// line wider than the screen is cut at both edges. Line breaks already in `text` are kept.
std::string wrapForBox(const std::string& text, size_t width);
