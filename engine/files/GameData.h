// The check that the game's data is there before anything is built on it, and the message that
// ends a run whose data turns out damaged.
#pragma once

#include <string>
#include <vector>

// Whether the game's data is there in a layout the resource lookup serves: the lookup (data
// folders, then the packs "<shortName><n>.apk", n from 0 to 31) must answer each of the resources
// named in `needed` ("/game.cfg", "/sprites/cursor.spr"), and no pack that is there but does not
// mount may stand before a pack that answers one of them, since its entries would have been read
// first. An add-on pack or a loose folder with a few files beside a missing or damaged main pack
// holds none of the game. If the check fails, one error box names every pack that is there and
// refused, and the main pack ("<shortName>0.apk") as missing or lacking what is needed when that is
// the fault, and the answer is false: the game cannot run. If it passes, each refused pack is named
// on a line of its own (standard error) and the game plays without it.
bool checkGameData(const char* shortName, const std::vector<std::string>& needed);

// The same error box for a pack entry found damaged while the game runs ("is damaged: <why>").
void reportDamagedDataPack(const char* packFile, const char* why);

// `text` broken into lines of at most `width` characters, at spaces where it can, else after a
// '/' or, for a word with neither, anywhere: not every desktop wraps a message box's text, and a
// line wider than the screen is cut at both edges. Line breaks already in `text` are kept.
std::string wrapForBox(const std::string& text, size_t width);
