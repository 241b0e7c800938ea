// The program file that stands for the library's module, and the current folder set from it.
#pragma once

#include <cstdint>

// Saves the path that stands for the program file from now on.
void SetModulePath(const char* path);
// Copies the saved path, or the running program's file name when none is saved, cut to size - 1
// characters and terminated. False when nothing can be copied.
bool GetModulePath(char* buffer, uint32_t size);
// Makes the folder of the saved path (or of the program file) the current folder: the text up to
// and including its last '\' (or '/' when it has no '\'); a text without separator is used whole.
bool SetCurrentDirectoryToModuleFolder();
