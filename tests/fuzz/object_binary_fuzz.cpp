// libFuzzer target for the binary object reader: any bytes are read as a binary object, and a read
// object writes bytes that read back and write the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/object/CObjectFileStream.h"
#include "tests/fuzz/ObjectFuzzSupport.h"

namespace {

std::string Write(CFuzzRecord& record, bool idsOff) {
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, idsOff);
    record.WriteBinary(out);
    out.Finish();
    return out.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BeginFuzzInput();
    // Both without and with object identity (the list position and identifiers).
    for (bool idsOff : {true, false}) {
        CObjectFileStream stream;
        stream.Attach(std::string(reinterpret_cast<const char*>(data), size), CObjectFileStream::kRead, idsOff);
        CFuzzRecord record;
        if (!record.ReadBinary(stream)) continue;
        const std::string bytes = Write(record, idsOff);
        CObjectFileStream again;
        again.Attach(bytes, CObjectFileStream::kRead, idsOff);
        CFuzzRecord copy;
        if (!copy.ReadBinary(again) || Write(copy, idsOff) != bytes) __builtin_trap();
    }
    return 0;
}
