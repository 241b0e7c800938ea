// libFuzzer target for the object text reader: any bytes are read as an object file, and a read
// object renders and reads back without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/object/CObjectFileStream.h"
#include "tests/fuzz/ObjectFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BeginFuzzInput();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Both with and without identity, as the reader accepts identity lines either way.
    for (bool idsOff : {true, false}) {
        CObjectFileStream stream;
        stream.Attach(bytes, CObjectFileStream::kRead, idsOff);
        CFuzzRecord record;
        if (!record.ReadFromStream(stream)) continue;
        std::string text;
        record.RenderText(text, 0);
        CObjectFileStream again;
        again.Attach(text, CObjectFileStream::kRead, true);
        CFuzzRecord copy;
        if (!copy.ReadFromStream(again)) __builtin_trap();
    }
    return 0;
}
