// Coded-plane copies: exactly the source's bytes and row table, reading nothing beyond either.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "storefront/graphics/Filters/RunLengthEncoder.h"

namespace {

// A block whose last byte lies just before a page that may not be touched, so that a read past its
// end stops the test in any build, with or without a sanitizer.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size)
    {
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        m_span = (size + page - 1) / page * page + page;
        void* base = ::mmap(nullptr, m_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return;
        m_base = static_cast<uint8_t*>(base);
        if (::mprotect(m_base + m_span - page, page, PROT_NONE) != 0)
            return;
        m_data = m_base + m_span - page - size;
    }
    ~GuardedBlock()
    {
        if (m_base != nullptr)
            ::munmap(m_base, m_span);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    uint8_t* Data() const { return m_data; }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_span = 0;
};

void FreePlane(CodedPlane& plane)
{
    std::free(plane.bytes);
    std::free(plane.rows);
    plane = CodedPlane{};
}

}  // namespace

TEST(CopyCodedPlane, CopiesExactlyTheSourceAndReadsNothingBeyondIt)
{
    struct Case {
        const char* name;
        uint32_t width, height;
    } cases[] = {
        {"one row (its table still holds two entries)", 5, 1},
        {"two rows", 4, 2},
        {"three rows", 6, 3},
        {"a taller plane", 3, 9},
    };
    for (const Case& c : cases) {
        // Runs and single pixels mixed, so every kind of code appears.
        std::vector<uint16_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>(i % 3 == 0 ? 0 : 0x1234 + (i / 2));
        CodedPlane encoded;
        ASSERT_TRUE(EncodeRunLengthPlane(reinterpret_cast<const uint8_t*>(pixels.data()), c.width, c.height, 2,
                                         RunKey::Exact, encoded))
            << c.name;
        uint32_t total = 0;
        std::memcpy(&total, encoded.bytes, 4);
        const uint32_t entries = c.height < 2 ? 2 : c.height;

        // The source placed so that its bytes and its row table each end right at a guard page.
        GuardedBlock bytes(total);
        GuardedBlock rows(static_cast<size_t>(entries) * 4);
        ASSERT_NE(bytes.Data(), nullptr) << c.name;
        ASSERT_NE(rows.Data(), nullptr) << c.name;
        std::memcpy(bytes.Data(), encoded.bytes, total);
        std::memcpy(rows.Data(), encoded.rows, static_cast<size_t>(entries) * 4);
        CodedPlane guarded;
        guarded.bytes = bytes.Data();
        guarded.rows = reinterpret_cast<uint32_t*>(rows.Data());

        CodedPlane copy;
        ASSERT_TRUE(CopyCodedPlane(guarded, c.height, copy)) << c.name;
        EXPECT_EQ(std::memcmp(copy.bytes, encoded.bytes, total), 0) << c.name;
        EXPECT_EQ(std::memcmp(copy.rows, encoded.rows, static_cast<size_t>(entries) * 4), 0) << c.name;
        FreePlane(copy);
        FreePlane(encoded);
    }
}
