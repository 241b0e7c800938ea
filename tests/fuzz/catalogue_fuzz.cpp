// libFuzzer target for the catalogue records: any bytes are read as the body of one of the record
// classes (the first byte picks which), and a read record renders and reads back to the same text
// (lists of a few thousand entries at most: longer ones are read but not rendered).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "storefront/frontend/catalogue/CatalogueRecords.h"
#include "storefront/frontend/CNameValuePair.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

void IgnoreFatal(const char*, const char*) {}

std::unique_ptr<CObject> MakeRecord(uint8_t kind) {
    switch (kind % 6) {
        case 0: return std::make_unique<CKelvaneApplicationInformation>();
        case 1: return std::make_unique<CKelvaneApplicationSubset>();
        case 2: return std::make_unique<CKelvaneApplicationList>();
        case 3: return std::make_unique<CKelvaneManagerData>();
        case 4: return std::make_unique<CAssetVersionInfo>();
        default: return std::make_unique<CNameValuePair>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetObjectFatalHook(&IgnoreFatal);
    fuzzguard::AbortOnMessageBox();
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CObjectFileStream stream;
    stream.Attach(bytes, CObjectFileStream::kRead, true);
    std::unique_ptr<CObject> record = MakeRecord(data[0]);
    if (!record->ReadFromStream(stream)) return 0;
    if (fuzzguard::LargestListCount(bytes) > fuzzguard::kMaxRoundTripCount) return 0;
    std::string text;
    record->RenderText(text, 0);
    CObjectFileStream again;
    again.Attach(text, CObjectFileStream::kRead, true);
    std::unique_ptr<CObject> copy = MakeRecord(data[0]);
    if (!copy->ReadFromStream(again)) __builtin_trap();
    std::string second;
    copy->RenderText(second, 0);
    if (second != text) __builtin_trap();
    return 0;
}
