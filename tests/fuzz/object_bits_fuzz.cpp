// libFuzzer target for the bit-packed reader: any bytes are read as a message; a message that reads
// is coded again, and that code reads back to an object that codes the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "tests/fuzz/ObjectFuzzSupport.h"

namespace {

std::vector<uint8_t> Code(CFuzzRecord& record, const CFuzzRecord* reference) {
    CBitWriter writer;
    record.WriteNet(writer, reference);
    return std::vector<uint8_t>(writer.GetBytes(), writer.GetBytes() + writer.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BeginFuzzInput();
    CFuzzRecord record;
    CBitReader reader(nullptr, data, static_cast<uint32_t>(size));
    if (!record.ReadNet(reader)) return 0;
    const std::vector<uint8_t> bytes = Code(record, nullptr);
    CFuzzRecord copy;
    CBitReader again(nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!copy.ReadNet(again) || Code(copy, nullptr) != bytes) __builtin_trap();
    // Against itself every field is unchanged: one bit each.
    const std::vector<uint8_t> delta = Code(copy, &record);
    CBitReader deltaReader(nullptr, delta.data(), static_cast<uint32_t>(delta.size()));
    if (!copy.ReadNet(deltaReader)) __builtin_trap();
    return 0;
}
