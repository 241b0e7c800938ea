// The headless data engine of the effects tests and the review files it leaves.
#include "DataEngine.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/facade/EngineServices.h"
#include "platform/Backends.h"

namespace {

// The real services, minus everything that would change the run folder or the machine.
struct QuietServices : EngineServices {
    void deleteLog() override {}
    bool screenSaverActive() override { return false; }
    void setScreenSaverActive(bool) override {}
    void writeUserSettings(Engine&) override {}
};

std::string runFolder() { return std::string(PELMO_BINARY_DIR) + "/dist"; }

}  // namespace

DataEngine::DataEngine() {
    char here[4096];
    if (::getcwd(here, sizeof here)) previousFolder_ = here;
    std::error_code ec;
    if (!std::filesystem::exists(runFolder() + "/Pelmo0.apk", ec) || ::chdir(runFolder().c_str()) != 0) return;
    platform::startBackend("headless");
    platform::setClockSource(&clock_);
    engine_ = std::make_unique<Engine>();
    setEngine(engine_.get());
    engine_->setServices(std::make_unique<QuietServices>());
    engine_->startup();
    ready_ = true;
}

DataEngine::~DataEngine() {
    if (engine_) {
        engine_->shutdown();
        engine_.reset();
        setEngine(nullptr);
        platform::setClockSource(nullptr);
        platform::stopBackend();
    }
    if (!previousFolder_.empty() && ::chdir(previousFolder_.c_str()) != 0) std::perror("chdir");
}

bool writeFrameTga(const std::string& path, const uint32_t* pixels, int width, int height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint8_t header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 0x28;  // top-left origin, 8 alpha bits
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    for (int i = 0; ok && i < width * height; ++i) {
        const uint32_t p = pixels[i];
        // The frame's bytes are already blue, green, red, alpha; the alpha is made opaque for viewers.
        const uint8_t bgra[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16), 255};
        ok = std::fwrite(bgra, 1, 4, f) == 4;
    }
    return std::fclose(f) == 0 && ok;
}

std::string reviewFolder() {
    const std::string folder = std::string(PELMO_BINARY_DIR) + "/effects-review";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}
