// libFuzzer target for the binary object reader: any bytes are read as a binary object, and a read
// object writes bytes that read back and write the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/object/CObjectFileStream.h"
#include "tests/fuzz/ObjectFuzzSupport.h"

namespace {

std::string Write(CFuzzRecord& record) {
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    record.WriteBinary(out);
    return out.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BeginFuzzInput();
    CObjectFileStream stream;
    stream.Attach(std::string(reinterpret_cast<const char*>(data), size), CObjectFileStream::kRead, true);
    CFuzzRecord record;
    if (!record.ReadBinary(stream)) return 0;
    const std::string bytes = Write(record);
    CObjectFileStream again;
    again.Attach(bytes, CObjectFileStream::kRead, true);
    CFuzzRecord copy;
    if (!copy.ReadBinary(again) || Write(copy) != bytes) __builtin_trap();
    return 0;
}
