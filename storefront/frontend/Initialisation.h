// What the library's start-up checks of the folder it writes to before it takes the game's calls.
#pragma once

// True when the library may start: its own folder in the run folder takes a new file; in an
// install the player's library folder may refuse new files (a disk out of room or inodes, a player
// over quota, a folder that cannot be made), which is said once on standard error while the
// catalogue still shows from the install.
bool TestFolderIsWritable();
