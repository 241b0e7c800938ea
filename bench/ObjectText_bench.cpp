// Object text files: writing and reading about 1 MB of records through the object stream, on a
// memory stream and through a file on disk, counted in objects per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ClassDeclare.h"

namespace {

// Declares a record class of seven properties and times its text form. RenderRecords writes one
// record, changed between writes, into a memory stream until the stream holds 1 MB. The read
// benchmarks render that text once, outside the timed loop, and then read records back until
// ReadFromStream fails, either from a memory stream or from a file in the working folder. Each
// benchmark reports records and bytes per second.
class CBenchRecord : public CObject {
    OM_DECLARE_CLASS(CBenchRecord)
public:
    CBenchRecord() { InitPropertyDefaults(); }
    ~CBenchRecord() override { DestroyProperties(); }
    static void Declare(CClassInfo* info) {
        // Each property binds a name to a member through OM_FIELD, and the records in the text
        // carry these seven properties.
        info->AddProperty(new CIntProperty("Width", OM_FIELD(CBenchRecord, m_Width), 0, 1, 64, nullptr, 0, 99999));
        info->AddProperty(new CIntProperty("Height", OM_FIELD(CBenchRecord, m_Height), 0, 1, 64, nullptr, 0, 99999));
        info->AddProperty(new CFloatProperty("Alpha", OM_FIELD(CBenchRecord, m_Alpha), 0, 1, 1.0f, nullptr, 0, 1, 1));
        info->AddProperty(new CBoolProperty("Visible", OM_FIELD(CBenchRecord, m_Visible), 0, 1, 1, nullptr));
        info->AddProperty(new CPointProperty("Control Position", OM_FIELD(CBenchRecord, m_At), 0, 1, 0, 0, nullptr));
        info->AddProperty(new CStringProperty("Game Display Name", OM_FIELD(CBenchRecord, m_Name), 0, 1, "", nullptr));
        info->AddProperty(new CStringProperty("Application Description Short", OM_FIELD(CBenchRecord, m_Text), 0, 1,
                                              "", nullptr));
    }
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_Alpha = 0;
    uint8_t m_Visible = 0;
    // Two ints back the point property "Control Position"; only the first is changed between
    // writes.
    int32_t m_At[2] = {0, 0};
    CRefString m_Name;
    CRefString m_Text;
};
// Registers CBenchRecord with CObject as its base and Declare as the function that adds its
// properties.
OM_IMPLEMENT_CLASS(CBenchRecord, CObject, 1.0f, &CBenchRecord::Declare)

constexpr size_t kTargetBytes = 1 << 20;

// Records until the text reaches 1 MB; answers the record count.
size_t RenderRecords(std::string& out) {
    CObjectFileStream stream;
    // Attached in write mode to an empty string, the stream collects every WriteText, so GetBytes
    // grows record by record.
    stream.Attach(std::string(), CObjectFileStream::kWrite, true);
    CBenchRecord record;
    size_t count = 0;
    // The size is checked before each write, so the last record carries the text past kTargetBytes
    // and count is the number of records that took.
    while (stream.GetBytes().size() < kTargetBytes) {
        // Only Width, the first point value and Name change; Width wraps at 1000, so record 1234
        // has Width 234, m_At[0] 1234 and Name "Record number 1234".
        record.m_Width = static_cast<int32_t>(count % 1000);
        record.m_At[0] = static_cast<int32_t>(count);
        record.m_Name.Format("Record number %u", static_cast<unsigned>(count));
        record.m_Text = "A short description of the record, long enough to look like catalogue text.";
        record.m_Alpha = 0.5f;
        record.WriteText(stream, true);
        ++count;
    }
    out = stream.GetBytes();
    return count;
}

void BM_WriteText(benchmark::State& state) {
    size_t records = 0;
    for (auto _ : state) {
        std::string text;
        records = RenderRecords(text);
        // Keeping the text's buffer alive stops the whole render being dropped as unused.
        benchmark::DoNotOptimize(text.data());
    }
    // The byte rate uses kTargetBytes, not the text's true size, so it counts slightly less than
    // was written.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTargetBytes));
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);

size_t ReadAll(CObjectFileStream& stream) {
    size_t count = 0;
    // One record is reused, and each successful read overwrites its fields.
    CBenchRecord record;
    while (record.ReadFromStream(stream)) ++count;
    return count;
}

void BM_ReadTextMemory(benchmark::State& state) {
    std::string text;
    // Rendering happens before the loop, so only the reading is timed.
    RenderRecords(text);
    size_t records = 0;
    for (auto _ : state) {
        CObjectFileStream stream;
        stream.Attach(text, CObjectFileStream::kRead, true);
        records = ReadAll(stream);
    }
    // Every iteration reads the same text, so the last count holds for all of them.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTextMemory)->Unit(benchmark::kMillisecond);

void BM_ReadTextFile(benchmark::State& state) {
    std::string text;
    RenderRecords(text);
    const char* path = "object_text_bench.txt";
    // If the file cannot be written, Open fails in the loop and the benchmark is skipped with an
    // error.
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    size_t records = 0;
    for (auto _ : state) {
        CObjectFileStream stream;
        if (!stream.Open(path, CObjectFileStream::kRead | CObjectFileStream::kWholeFile, true)) {
            state.SkipWithError("cannot open the bench file");
            // The loop is left at once after SkipWithError.
            break;
        }
        records = ReadAll(stream);
    }
    // The file is removed whether or not the run was skipped.
    std::remove(path);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTextFile)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
