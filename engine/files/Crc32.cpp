// CRC-32 folded 64 bytes at a time with carry-less multiplies, then reduced to 32 bits by Barrett's
// method; zlib's table routine takes what is left.
#include "engine/files/Crc32.h"

#include <emmintrin.h>
#include <wmmintrin.h>
#include <zlib.h>

#include <atomic>

#include "platform/PlainRoutines.h"

namespace crc {
namespace {

// Below this the set-up and the reduction cost more than the table routine.
constexpr size_t kWideMinimum = 64;

std::atomic<uint64_t> g_folded{0};
std::atomic<int> g_forcePlain{-1};  // -1: not decided yet

// The folding constants of the reflected polynomial: x^(4*128+32) and x^(4*128-32) mod P for the
// four-lane fold, x^(128+32) and x^(128-32) mod P for the one-lane fold, x^64 mod P for the fold
// to 64 bits, and P itself with its Barrett quotient floor(x^64 / P), all bit-reflected.
alignas(16) constexpr uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr uint64_t kFold64[2] = {0x0163cd6124, 0};
alignas(16) constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

__attribute__((target("pclmul,sse2"))) __m128i foldInto(__m128i acc, __m128i next, __m128i k) {
    const __m128i low = _mm_clmulepi64_si128(acc, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// `state` is the inverted CRC (zlib's running value complemented); `size` is at least 64 and a
// multiple of 16. Answers the inverted CRC after the bytes.
__attribute__((target("pclmul,sse2"))) uint32_t foldWide(const unsigned char* p, size_t size, uint32_t state) {
    auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    size -= 64;
    const __m128i k4 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
    for (; size >= 64; p += 64, size -= 64) {
        x1 = foldInto(x1, load(p), k4);
        x2 = foldInto(x2, load(p + 16), k4);
        x3 = foldInto(x3, load(p + 32), k4);
        x4 = foldInto(x4, load(p + 48), k4);
    }
    const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
    x1 = foldInto(x1, x2, k1);
    x1 = foldInto(x1, x3, k1);
    x1 = foldInto(x1, x4, k1);
    for (; size >= 16; p += 16, size -= 16) x1 = foldInto(x1, load(p), k1);

    // 128 bits to 64, then to 32 + 32 for the reduction.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i x2b = _mm_clmulepi64_si128(x1, k1, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    const __m128i k64 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold64));
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k64, 0x00), x2b);

    const __m128i poly = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool plainChosen() {
    int v = g_forcePlain.load(std::memory_order_relaxed);
    if (v < 0) {
        v = (platform::plainRoutinesAsked() || !__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse2")) ? 1 : 0;
        g_forcePlain.store(v, std::memory_order_relaxed);
    }
    return v != 0;
}

}  // namespace

uint32_t update(uint32_t crc, const unsigned char* data, size_t size) {
    if (data && size >= kWideMinimum && !plainChosen()) {
        const size_t wide = size & ~static_cast<size_t>(15);
        crc = ~foldWide(data, wide, ~crc);
        g_folded.fetch_add(wide, std::memory_order_relaxed);
        data += wide;
        size -= wide;
        if (size == 0) return crc;
    }
    return static_cast<uint32_t>(::crc32_z(crc, data, size));
}

uint64_t foldedBytes() { return g_folded.load(std::memory_order_relaxed); }

void forcePlain(bool plain) { g_forcePlain.store(plain ? 1 : -1, std::memory_order_relaxed); }

bool wideAvailable() { return !plainChosen(); }

}  // namespace crc
