// Reading 1,000 small files from a mounted pack against the same files on disk through fopen, the
// library's line reader over a 1 MB text against std::getline, and listing packs of growing size
// (the time per listed entry should not grow with the pack).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/CPackWriter.h"
#include "storefront/core/pack/PackDirectory.h"
#include "storefront/core/pack/ZipFormat.h"

namespace {

// Compares reading a thousand small files from a mounted pack with fopen on disk copies, the
// library's ReadLine with std::getline over a 1 MB CRLF text, and listing packs of 4000, 16000 and
// 64000 entries. Prepare builds the disk folder, a pack holding the same files and the text once
// per process, and mounts the pack. The pack benchmarks turn PacksEnabled on only for their own
// run. ListingPack codes a stored archive in memory with the library's header functions, and each
// listing run mounts only its own pack.
constexpr int kFiles = 1000;
const char* const kFolder = "pack_bench_data";

// The same name is the entry's name in the pack and its path under kFolder on disk.
std::string FileName(int i) { return "small/file" + std::to_string(i) + ".txt"; }
// File 7's body is 17 + 1 + 200 = 218 bytes, and even file 999's is 220, so one 512-byte read
// takes a whole file.
std::string FileBody(int i) { return "contents of file " + std::to_string(i) + std::string(200, 'x'); }

// Builds the folder, the pack and the text once per process.
void Prepare() {
    // Once the flag is set, later calls return at once, so every benchmark in the process shares
    // one build.
    static bool done = false;
    if (done) return;
    done = true;
    std::filesystem::create_directories(std::string(kFolder) + "/small");
    const std::string pack = std::string(kFolder) + "/bench.zip";
    {
        // A 22-byte end record with no entries, so the pack exists as an empty archive before the
        // first entry is added.
        std::ofstream empty(pack, std::ios::binary);
        const char end[22] = {'P', 'K', 5, 6};
        empty.write(end, sizeof end);
    }
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(std::string(kFolder) + "/" + FileName(i), std::ios::binary) << FileBody(i);
        CPackWriter* writer = OpenPackWriter(pack.c_str(), FileName(i).c_str());
        const std::string body = FileBody(i);
        writer->Write(body.data(), static_cast<uint32_t>(body.size()));
        delete writer;
    }
    // Mounted at "/", so names such as small/file7.txt are looked up in the pack.
    CPackDirectory::Instance().AddPack(pack.c_str(), true, 0, "/", false, kFileVerbatim);
    std::ofstream text(std::string(kFolder) + "/lines.txt", std::ios::binary);
    for (int line = 0; text.tellp() < (1 << 20); ++line) text << "line number " << line << " of the text\r\n";
}

void BM_ReadFromPack(benchmark::State& state) {
    Prepare();
    // PacksEnabled hands back a flag that is set here and cleared after the loop, so the other
    // benchmarks do not run with packs on.
    PacksEnabled() = true;
    char buffer[512];
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            CFileBuf f;
            // kFilePacksOnly keeps the open to mounted packs.
            if (!f.Open(FileName(i).c_str(), kFileRead | kFilePacksOnly)) state.SkipWithError("missing entry");
            benchmark::DoNotOptimize(f.Read(buffer, sizeof buffer));
        }
    }
    PacksEnabled() = false;
}
BENCHMARK(BM_ReadFromPack);

void BM_ReadFromDiskWithFopen(benchmark::State& state) {
    Prepare();
    char buffer[512];
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            // The disk copies hold the same bodies, so both sides read the same bytes.
            FILE* f = std::fopen((std::string(kFolder) + "/" + FileName(i)).c_str(), "rb");
            if (!f) state.SkipWithError("missing file");
            benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof buffer, f));
            std::fclose(f);
        }
    }
}
BENCHMARK(BM_ReadFromDiskWithFopen);

void BM_LineReader(benchmark::State& state) {
    Prepare();
    const std::string path = std::string(kFolder) + "/lines.txt";
    for (auto _ : state) {
        CFileBuf f;
        if (!f.Open(path.c_str(), kFileRead | kFileVerbatim)) state.SkipWithError("missing text");
        CRefString line;
        uint32_t count = 0;
        while (f.ReadLine(line)) ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_LineReader);

void BM_StdGetline(benchmark::State& state) {
    Prepare();
    const std::string path = std::string(kFolder) + "/lines.txt";
    for (auto _ : state) {
        // Binary mode keeps each line's carriage return.
        std::ifstream in(path, std::ios::binary);
        std::string line;
        uint32_t count = 0;
        while (std::getline(in, line)) ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_StdGetline);

// A stored pack of n one-byte entries, built with the library's own header coding.
std::string ListingPack(uint32_t n) {
    std::string out, central;
    for (uint32_t i = 0; i < n; ++i) {
        const std::string name = "list/entry" + std::to_string(i) + ".txt";
        CPackEntryRecord rec;
        rec.needed = 10;
        rec.crc = Crc32("x", 1);
        rec.size = rec.packedSize = 1;
        rec.nameLength = static_cast<uint16_t>(name.size());
        // The offset is taken before the local header is appended, so it points at the start of
        // this entry's header.
        rec.localOffset = static_cast<uint32_t>(out.size());
        uint8_t local[30];
        packfmt::MakeLocalHeader(local, 10, rec, rec.nameLength, 0);
        // Local header, name and the one-byte body "x", whose CRC is the one recorded above.
        out.append(reinterpret_cast<const char*>(local), sizeof local).append(name).append("x");
        uint8_t entry[46];
        packfmt::Put32(entry, kZipCentralSignature);
        // The signature takes the first 4 bytes and MakeCentral fills the rest from the same
        // record.
        packfmt::MakeCentral(entry + 4, rec);
        central.append(reinterpret_cast<const char*>(entry), sizeof entry).append(name);
    }
    uint8_t end[22];
    // The central directory starts right after the entries, so its offset is out.size().
    packfmt::MakeEndRecord(end, kZipEndSignature, n, static_cast<uint32_t>(central.size()),
                           static_cast<uint32_t>(out.size()));
    return out + central + std::string(reinterpret_cast<const char*>(end), sizeof end);
}

void BM_ListPackEntries(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    std::filesystem::create_directories(kFolder);
    const std::string pack = std::string(kFolder) + "/list" + std::to_string(n) + ".zip";
    std::ofstream(pack, std::ios::binary) << ListingPack(n);
    // Mounting is reset before and after, so each size is listed from its own pack alone and
    // nothing is left mounted for the next size.
    ResetPackMounting();
    CPackDirectory::Instance().AddPack(pack.c_str(), true, 0, "/", false, kFileVerbatim);
    PacksEnabled() = true;
    CFileSpec spec;
    spec.SetNameAndExtension("list/", "txt");
    spec.SetFlags(0);
    for (auto _ : state) {
        CFileList list;
        // Scan's count must equal n, or the run is marked as failed.
        if (list.Scan(spec, 0) != n) state.SkipWithError("entries missing from the listing");
    }
    // Items count listed entries, so the time per entry can be compared across the three sizes.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    ResetPackMounting();
}
BENCHMARK(BM_ListPackEntries)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
