// Integer values in "[section]" / "key=value" settings files, above all the window-placement
// file ".\Config.INI". Section and key names match without regard to case.
#pragma once

#include <cstdint>
#include <string>

// ".\Config.INI", relative to the current folder; in an install the player's own "Config.INI" in
// their config folder.
const char* GetConfigIniPath();
// The key's value as a decimal integer (0 when it is no number); the default when the file,
// the section or the key is missing. The section name is trimmed of blanks.
int32_t GetIniInt(const char* file, const char* section, const char* key, int32_t defaultValue);
// Writes the value as "%d" (section trimmed); a read-only file is replaced like any other.
bool SetIniInt(const char* file, const char* section, const char* key, int32_t value);

// The raw text of a key; false when the file, section or key is missing.
bool ReadIniString(const char* file, const char* section, const char* key, std::string* value);
// Sets or adds the key (adding the section at the end when it is missing) and writes the file
// through a temporary file renamed over it. Refuses names and values that would break the file
// form: empty names, '=' in a key, ']' in a section, tabs or line breaks anywhere.
bool WriteIniString(const char* file, const char* section, const char* key, const char* value);
