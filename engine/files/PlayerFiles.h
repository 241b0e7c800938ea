// Where the engine keeps what a player makes: beside the program in the run folder; in an install,
// in the player's own folders (settings in the config folder, console scripts in the data folder).
#pragma once

#include <string>

#include "platform/files/Folder.h"

// The settings file ("user.cfg") as the engine reads and writes it. In an install whose player
// folder cannot be made, empty: nothing is read or written, and the player has been told once.
const std::string& userSettingsPath();
// The settings file the engine reads: userSettingsPath(), or, in an install whose settings folder
// the game may not write in (the player made it read-only), the file that stands in it, so the
// player's settings and progress still hold; nothing is written there.
const std::string& userSettingsReadPath();

// The box that says the player's folder cannot be made, with `why`, its lines broken to fit a
// small screen.
void sayPlayerFilesUnkept(const std::string& why);

// The folder consoleSave writes to and exec reads from first, made when missing and reached
// beneath the folder above it, so a link or anything else standing at its name is never followed
// (a line says what stands there); invalid with the reason in `why`.
platform::Folder playerScriptsFolder(const std::string& shortName, std::string& why);
// The folder recorded frames go to ("video" beside the program, or in the player's data folder),
// made when missing and reached the same way; invalid (said once on a line) when there is none.
platform::Folder recordingFolder();
// True when the scripts live in the player's folder (an install), so exec looks there first.
bool scriptsInPlayerFolder();
