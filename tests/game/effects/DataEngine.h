// A started engine on the headless backend that reads the built game data from the run folder,
// with a manual clock; nothing is written into the run folder.
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/Clock.h"

class DataEngine {
public:
    DataEngine();
    ~DataEngine();
    DataEngine(const DataEngine&) = delete;
    DataEngine& operator=(const DataEngine&) = delete;

    Engine& engine() { return *engine_; }
    platform::ManualClock& clock() { return clock_; }
    // False when the run folder with the game's data is not there.
    bool ready() const { return ready_; }

private:
    platform::ManualClock clock_;
    std::unique_ptr<Engine> engine_;
    std::string previousFolder_;
    bool ready_ = false;
};

// Writes the frame as an uncompressed 32-bit TGA, top row first.
bool writeFrameTga(const std::string& path, const uint32_t* pixels, int width, int height);
// Where the review frames and logs go (a folder of the build tree), made on first use.
std::string reviewFolder();
