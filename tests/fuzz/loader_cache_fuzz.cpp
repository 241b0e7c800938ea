// Fuzz target: any bytes as the loader's cache of installed libraries; the lookup must answer
// without reading past the bytes, and a file it names must be one of the cache's own texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/libs/LoaderCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> levels = {"x86-64-v3", "x86-64-v2"};
    for (const char* name : {"libfluidsynth.so.3", "libcurl.so.4", "libc.so.6"}) {
        const std::string found = platform::lookupLoaderCache(bytes, name, levels);
        if (!found.empty() && bytes.find(found + '\0') == std::string_view::npos) std::abort();
    }
    return 0;
}
