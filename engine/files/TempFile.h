// New temporary files beside a file about to be replaced. Shared by the engine and the pack builder.
#pragma once

#include <string>

// Makes "<target>.tmp" a new, empty file to write the target's replacement into. The file is
// always made new and a link at the name is refused, so nothing already there is ever opened,
// followed or written; what stands at the name (a leftover of a crash, a link or a pipe) is
// removed first, never a folder. The descriptor (close-on-exec, for writing) with the file's path
// in `path`, or -1 with errno set.
int createTempBeside(const std::string& target, std::string& path);
