// The library-file check: a whole shared object passes; files cut short, of another class or
// processor, or with headers pointing past their end are refused before dlopen sees them.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/libs/ElfCheck.h"
#include "platform/libs/Module.h"
#include "tests/FifoOpenWatch.h"

namespace {

// The C library this test runs with: a real shared object of this machine.
std::string systemLibraryBytes() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&std::printf), &info) || !info.dli_fname) return {};
    std::ifstream in(info.dli_fname, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename T>
void poke(std::string& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

Elf64_Ehdr header(const std::string& bytes) {
    Elf64_Ehdr h;
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

struct Case {
    const char* name;
    std::string bytes;
    bool loadable;
};

// A whole library, and the same library damaged in each of the ways the check must catch.
std::vector<Case> libraryCases(const std::string& whole) {
    const Elf64_Ehdr h = header(whole);
    std::vector<Case> cases = {
        {"whole", whole, true},
        {"empty", std::string(), false},
        {"cut to 100000 bytes", whole.substr(0, 100000), false},
        {"cut one byte short", whole.substr(0, whole.size() - 1), false},
        {"header only", whole.substr(0, sizeof(Elf64_Ehdr)), false},
        {"text", std::string("this is not a library at all, only words; ") + std::string(100, 'x'), false},
    };
    auto spoiled = [&](const char* name, auto change) {
        std::string b = whole;
        change(b);
        cases.push_back({name, b, false});
    };
    spoiled("32-bit class", [](std::string& b) { b[EI_CLASS] = ELFCLASS32; });
    spoiled("big-endian", [](std::string& b) { b[EI_DATA] = ELFDATA2MSB; });
    spoiled("bad magic", [](std::string& b) { b[1] = 'X'; });
    spoiled("executable type", [](std::string& b) { poke<uint16_t>(b, offsetof(Elf64_Ehdr, e_type), ET_EXEC); });
    spoiled("other processor", [](std::string& b) { poke<uint16_t>(b, offsetof(Elf64_Ehdr, e_machine), EM_AARCH64); });
    spoiled("program headers past the end",
            [](std::string& b) { poke<uint64_t>(b, offsetof(Elf64_Ehdr, e_phoff), b.size() - 8); });
    spoiled("program header offset overflowing",
            [](std::string& b) { poke<uint64_t>(b, offsetof(Elf64_Ehdr, e_phoff), UINT64_MAX - 16); });
    spoiled("section headers past the end",
            [](std::string& b) { poke<uint64_t>(b, offsetof(Elf64_Ehdr, e_shoff), b.size()); });
    spoiled("segment past the end", [&h](std::string& b) {
        for (uint16_t i = 0; i < h.e_phnum; ++i) {
            const size_t at = h.e_phoff + i * sizeof(Elf64_Phdr);
            Elf64_Phdr ph;
            std::memcpy(&ph, b.data() + at, sizeof ph);
            if (ph.p_type != PT_LOAD) continue;
            poke<uint64_t>(b, at + offsetof(Elf64_Phdr, p_filesz), b.size());
            return;
        }
    });
    return cases;
}

}  // namespace

TEST(ElfCheck, WholeAndDamagedLibraries) {
    const std::string whole = systemLibraryBytes();
    ASSERT_GT(whole.size(), 200000u);
    for (const Case& c : libraryCases(whole)) {
        std::string why;
        EXPECT_EQ(platform::isLoadableLibraryImage(c.bytes, &why), c.loadable) << c.name;
        if (!c.loadable) EXPECT_FALSE(why.empty()) << c.name;
    }
}

// A named pipe where a library belongs is refused with a reason, never opened: a plain open would
// wait for a writer for ever.
TEST(ElfCheck, APipeAtALibrarysNameIsNeverOpened) {
    FifoOpenWatch pipe("piped.so");
    ASSERT_TRUE(pipe.Made());
    std::string why;
    EXPECT_FALSE(platform::isLoadableLibraryFile("piped.so", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(pipe.StopAndAskOpened());
}

// The file form reads only the headers, yet answers as the check on the whole bytes does.
TEST(ElfCheck, TheFileCheckAnswersAsTheWholeBytesCheck) {
    const std::string whole = systemLibraryBytes();
    ASSERT_GT(whole.size(), 200000u);
    for (const Case& c : libraryCases(whole)) {
        {
            std::ofstream out("Case.dll", std::ios::binary | std::ios::trunc);
            out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        }
        std::string whyBytes, whyFile;
        EXPECT_EQ(platform::isLoadableLibraryFile("Case.dll", &whyFile), c.loadable) << c.name;
        EXPECT_EQ(platform::isLoadableLibraryImage(c.bytes, &whyBytes), c.loadable) << c.name;
        EXPECT_EQ(whyFile, whyBytes) << c.name;
    }
    std::remove("Case.dll");
    // A folder is no library file.
    std::string why;
    EXPECT_FALSE(platform::isLoadableLibraryFile(".", &why));
    EXPECT_FALSE(why.empty());
}

TEST(ElfCheck, ADamagedLibraryIsNotOpenedAndSaysWhy) {
    const std::string whole = systemLibraryBytes();
    ASSERT_FALSE(whole.empty());
    {
        std::ofstream out("Cut.dll", std::ios::binary);
        out.write(whole.data(), 100000);
    }
    EXPECT_EQ(LoadLibraryA("Cut.dll"), nullptr);
    EXPECT_NE(std::string(platform::moduleLoadError()).find("Cut.dll"), std::string::npos);
    EXPECT_NE(std::string(platform::moduleLoadError()).find("cut short"), std::string::npos);
    EXPECT_FALSE(platform::isLoadableLibraryFile("Missing.dll", nullptr));
}
