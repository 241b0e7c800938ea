// The song resource.
#include "engine/music/Music.h"

#include <cstdio>

Music::Music(SceneHost* host) : Resource(host) {}

Music::~Music() { clear(); }

void Music::clear() {
    data_.clear();
    // shrink_to_fit asks the vector to give back its storage as well, not just drop its size.
    data_.shrink_to_fit();
    loaded_ = 0;
    synthRefused_ = 0;
}

void Music::setPathAndAlias(const char* path, const char* alias) {
    // Null text is stored as empty; longer text is cut to fit the buffer.
    std::snprintf(path_, sizeof path_, "%s", path ? path : "");
    std::snprintf(alias_, sizeof alias_, "%s", alias ? alias : "");
}

void Music::setData(std::vector<uint8_t> data) {
    data_ = std::move(data);
    loaded_ = 1;
    synthRefused_ = 0;
}
