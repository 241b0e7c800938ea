// Pointer checks read the process's own memory map, so a bad pointer is found without touching it.
#include "storefront/core/os/SystemRoutines.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Clock.h"

// Reads the process's own mapping list line by line. The pointer is good only when the mapping
// that holds its address is both readable and writable. No map file, or an address in no mapping,
// answers true.
bool IsBadPointer(const void* pointer) {
    if (!pointer) return true;
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return true;
    bool bad = true;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long from = 0, to = 0;
        char perms[8] = {0};
        if (std::sscanf(line, "%llx-%llx %7s", &from, &to, perms) != 3) continue;
        if (address < from || address >= to) continue;
        bad = !(perms[0] == 'r' && perms[1] == 'w');
        break;
    }
    std::fclose(maps);
    return bad;
}

int32_t MulDivide(int32_t a, int32_t b, int32_t shift) {
    if (b == 0 || shift < 0 || shift > 31) return -1;
    // Shifting in 64 bits keeps a x 2^shift exact. With shift at most 31 its magnitude stays below
    // 2^62.
    const int64_t product = static_cast<int64_t>(a) * (int64_t{1} << shift);
    const bool negative = (product < 0) != (b < 0);
    const uint64_t p = static_cast<uint64_t>(product < 0 ? -product : product);
    const uint64_t d = static_cast<uint64_t>(b < 0 ? -static_cast<int64_t>(b) : b);
    // Rounds the magnitudes, then restores the sign: 7/2 gives (7+1)/2 = 4 and -7/2 gives -4. Only
    // the negative side may reach 2^31, which still fits int32_t.
    const uint64_t q = (p + d / 2) / d;
    if (q > (negative ? 2147483648ULL : 2147483647ULL)) return -1;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

uint32_t GetTickCountMs() { return GetTickCount() & 0xFFFFFFu; }
