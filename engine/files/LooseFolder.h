// The loose-data folder that files written for the engine's own lookups land in: the folder of the
// engine's short name, found without regard to case, and made with its subfolders when missing.
#pragma once

#include <string>

// Makes "<base>/<sub>" (`sub` may name several folders, '/'-separated) with every missing folder on
// the way and answers its real path in `folder`. The base folder is the existing folder whose name
// equals `base` ignoring case; when there is none it is made in lower case, since in the run folder
// the executable itself carries the base name. False, with the reason in `why`, when a folder cannot
// be made or a file stands where one must go.
bool makeLooseFolder(const std::string& base, const std::string& sub, std::string& folder, std::string& why);
