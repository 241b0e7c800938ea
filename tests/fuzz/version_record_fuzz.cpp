// Fuzz target: any bytes as a pack's version record (a shared pack may come from another game's
// folder): the one reader answers a number or no record, never reads past the bytes, and a number
// it answers is the one it reads again from the record written in its canonical form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files/VersionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t number = 0;
    if (!platform::parseVersionRecord(text, number)) return 0;
    int32_t again = -1;
    const std::string canonical = "CAssetVersionInfo\n{\n\tVersion Number=" + std::to_string(number) + "\n}\n";
    if (!platform::parseVersionRecord(canonical, again) || again != number) std::abort();
    return 0;
}
