// Removal in folders that several processes share (the library's staging folders): a file that a
// running transfer holds locked stays, and nothing is ever reached through a link.
#pragma once

#include <string>

namespace platform {

// Deletes the regular file at `path` (taken as given, never through a link) unless another open
// file holds its lock (flock), as a transfer still writing it does. The lock is taken for the
// deletion itself, so nobody takes the file between the look and the delete. A file that cannot
// be opened cannot have its lock looked at (another user's transfer) and is left. True when it
// was deleted.
bool deleteFileUnlessLocked(const std::string& path);

// True when the regular file at `path` (taken as given, never through a link) is held by a lock
// (flock) of another open file, as a running transfer holds its file, or cannot be opened to ask.
bool isHeld(const std::string& path);

// Removes what is at `path` without following a link there or inside: a regular file as
// deleteFileUnlessLocked does; a folder with everything in it the same way, and then itself when
// nothing held is left inside; anything else (a link, a named pipe, a socket, a device) at once,
// since no transfer writes through one. True when nothing is left at the path.
bool removeUnlessHeld(const std::string& path);

// The same for the entry `name` (one component) of the open folder `folder`; without
// `sparingHeld` a regular file goes whatever holds it.
bool removeBeneath(int folder, const std::string& name, bool sparingHeld);
// isHeld for the entry `name` of the open folder `folder`.
bool isHeldBeneath(int folder, const std::string& name);

}  // namespace platform
