// Reading the generated data folder in tests: files, settings, sprites and frame lists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gendata {

std::string folder();
bool exists(const std::string& relative);
std::vector<uint8_t> read(const std::string& relative);
std::string readText(const std::string& relative);

// Settings of a ".cfg" file, keys folded to lower case as the store compares them.
using Settings = std::map<std::string, std::string>;
Settings readSettings(const std::string& relative);
std::string get(const Settings& s, const std::string& key);  // empty when missing
int getInt(const Settings& s, const std::string& key);
double getFloat(const Settings& s, const std::string& key);

// The image names a sprite shows: its ".spr" frame list, or the image of its own name.
std::vector<std::string> spriteFrames(const std::string& name);
// Whitespace-separated words of a text file.
std::vector<std::string> words(const std::string& relative);

}  // namespace gendata
