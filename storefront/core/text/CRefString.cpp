// Construction, assignment, appending, buffers and width changes of the shared text block.
#include "storefront/core/text/CRefString.h"

#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/core/text/RefStringBlock.h"

namespace {

// The one process-wide empty block. It holds a reference of its own, so its count never reaches
// zero and it is never given back.
alignas(8) unsigned char g_emptyStorage[16] = {1, 0, 0, 0};

// The capacity field for a count of characters is n for 8-bit text and 2n + 1 for wide text. The
// capacity + 1 bytes of character area then hold n units and a two-byte terminator: 3 wide
// characters give 7, an 8-byte area of 4 units.
uint32_t RawCapacity(uint32_t chars, bool wide) { return wide ? chars * 2 + 1 : chars; }

}  // namespace

CRefString::Block* CRefString::EmptyBlock() { return reinterpret_cast<Block*>(g_emptyStorage); }

// Allocates capacity + 10 bytes and stores the width flag in the last of them, at 9 + capacity. It
// then writes an empty terminator of the block's own width.
CRefString::Block* CRefString::NewBlock(uint32_t capacity, bool wide) {
    auto* b = static_cast<Block*>(AllocBlock(static_cast<size_t>(capacity) + 10));
    b->refs = 1;
    b->capacity = capacity;
    reinterpret_cast<uint8_t*>(b)[9 + capacity] = wide ? 1 : 0;
    b->Bytes()[0] = 0;
    if (wide) b->Bytes()[1] = 0;
    return b;
}

// Frees the block when its last reference goes, and ignores null. The empty block's own reference
// keeps it from ever reaching zero here.
void CRefString::Release(Block* block) {
    if (block && --block->refs == 0) FreeBlock(block, block->SizeBytes());
}

// Callers raise the new block's count before this call, so a block that is both released and
// adopted never falls to zero in between.
void CRefString::Adopt(Block* block) {
    Release(m_block);
    m_block = block;
}

// True when p points anywhere inside this string's block, header included. AppendN uses it to
// catch text taken from this string itself.
bool CRefString::Owns(const void* p) const {
    auto* c = static_cast<const unsigned char*>(p);
    auto* b = reinterpret_cast<const unsigned char*>(m_block);
    return c >= b && c < b + m_block->SizeBytes();
}

// ---- construction and destruction ----

CRefString::CRefString() : m_block(EmptyBlock()) { ++m_block->refs; }

CRefString::CRefString(const CRefString& other) : m_block(other.m_block) { ++m_block->refs; }

CRefString::CRefString(const char* text) : CRefString(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0) {}

CRefString::CRefString(const char* bytes, uint32_t n) {
    if (!bytes || n == 0) {
        m_block = EmptyBlock();
        ++m_block->refs;
        return;
    }
    m_block = NewBlock(n, false);
    std::memcpy(m_block->Bytes(), bytes, n);
    m_block->Bytes()[n] = 0;
}

CRefString::CRefString(const char16_t* units, uint32_t n) {
    if (!units || n == 0) {
        m_block = EmptyBlock();
        ++m_block->refs;
        return;
    }
    m_block = NewBlock(RawCapacity(n, true), true);
    char16_t* out = m_block->Units();
    uint32_t i = 0;
    for (; i < n && units[i]; ++i) out[i] = units[i];
    for (; i <= n; ++i) out[i] = 0;
}

CRefString::CRefString(char16_t ch, uint32_t count) {
    if (count == 0) {
        m_block = EmptyBlock();
        ++m_block->refs;
        return;
    }
    const bool wide = ch > 255;
    m_block = NewBlock(RawCapacity(count, wide), wide);
    for (uint32_t i = 0; i < count; ++i) m_block->Put(i, ch);
    m_block->Put(count, 0);
}

CRefString::~CRefString() {
    Release(m_block);
    m_block = nullptr;
}

void CRefString::Reset() {
    if (m_block != EmptyBlock()) Empty();
}

void CRefString::Empty() {
    Block* e = EmptyBlock();
    ++e->refs;
    Adopt(e);
}

void CRefString::Clear() {
    // A shared block is left to its other holders and this string moves to the empty block. An
    // unshared block keeps its capacity for later writes.
    if (m_block->refs > 1) {
        Empty();
        return;
    }
    m_block->Put(0, 0);
}

// ---- assignment ----

CRefString& CRefString::operator=(const CRefString& other) {
    Assign(other);
    return *this;
}

void CRefString::Assign(const CRefString& other) {
    if (m_block == other.m_block) return;
    ++other.m_block->refs;
    Adopt(other.m_block);
}

CRefString& CRefString::operator=(const char* text) {
    Set(text);
    return *this;
}

void CRefString::Set(const char* text) { Assign(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0); }

void CRefString::Assign(const char* bytes, uint32_t n) {
    if (!bytes || n == 0) {
        Empty();
        return;
    }
    // The block is reused only when it is 8-bit, unshared and large enough. Otherwise a new block
    // of exactly n replaces it, which also turns a wide string 8-bit.
    if (!m_block->Wide() && m_block->refs == 1 && m_block->capacity >= n) {
        // The text may lie inside this very block.
        std::memmove(m_block->Bytes(), bytes, n);
        m_block->Bytes()[n] = 0;
        return;
    }
    Block* b = NewBlock(n, false);
    std::memcpy(b->Bytes(), bytes, n);
    b->Bytes()[n] = 0;
    Adopt(b);
}

void CRefString::AssignLeft(const CRefString& other, uint32_t count) {
    CRefString left;
    other.Mid(0, count, left);
    Assign(left);
}

void CRefString::SetAt(uint32_t index, char16_t ch) {
    // Widening first gives a fresh unshared block, so MakeUnique then has nothing to copy.
    if (ch > 255 && !m_block->Wide()) MakeWide();
    MakeUnique();
    m_block->Put(index, ch);
}

// ---- appending ----

void CRefString::AppendN(const char* bytes, uint32_t n) {
    if (n == 0 || !bytes) return;
    if (Owns(bytes)) {
        // Growing may give the block back before its bytes are read.
        CRefString copy(bytes, n);
        AppendN(copy.c_str(), n);
        return;
    }
    if (IsEmpty()) {
        if (!m_block->Wide() && m_block->refs == 1 && m_block->capacity >= n) {
            std::memcpy(m_block->Bytes(), bytes, n);
            m_block->Bytes()[n] = 0;
            return;
        }
        Block* b = NewBlock(n, false);
        std::memcpy(b->Bytes(), bytes, n);
        b->Bytes()[n] = 0;
        Adopt(b);
        return;
    }
    const uint32_t len = Length();
    EnsureCapacity(len + n);
    if (m_block->Wide()) {
        char16_t* u = m_block->Units() + len;
        // 8-bit bytes go into wide text zero-extended, as Latin-1: 0xE9 becomes U+00E9.
        for (uint32_t i = 0; i < n; ++i) u[i] = static_cast<uint8_t>(bytes[i]);
        u[n] = 0;
    } else {
        std::memcpy(m_block->Bytes() + len, bytes, n);
        m_block->Bytes()[len + n] = 0;
    }
}

void CRefString::Append(const char* text) {
    if (text) AppendN(text, static_cast<uint32_t>(std::strlen(text)));
}

CRefString& CRefString::operator+=(const char* text) {
    Append(text);
    return *this;
}

CRefString& CRefString::operator+=(char ch) {
    AppendN(&ch, 1);
    return *this;
}

void CRefString::AppendN(const CRefString& other, uint32_t n) {
    if (n == 0) return;
    const CRefString keep(other);  // other may be this string
    const uint32_t otherLen = keep.Length();
    if (n > otherLen) n = otherLen;
    if (n == 0) return;
    if (IsEmpty()) {
        CRefString left;
        keep.Mid(0, n, left);
        Assign(left);
        return;
    }
    // A wide source widens this 8-bit string first. In the other case, the characters of an 8-bit
    // source are written into the wide block one by one.
    if (keep.IsWide() && !IsWide()) MakeWide();
    const uint32_t len = Length();
    EnsureCapacity(len + n);
    for (uint32_t i = 0; i < n; ++i) m_block->Put(len + i, keep.m_block->At(i));
    m_block->Put(len + n, 0);
}

void CRefString::Append(const CRefString& other) { AppendN(other, other.Length()); }

CRefString& CRefString::operator+=(const CRefString& other) {
    Append(other);
    return *this;
}

void CRefString::AppendRepeated(char16_t ch, uint32_t count) {
    if (count == 0) return;
    if (ch > 255 && !IsWide()) MakeWide();
    const uint32_t len = Length();
    EnsureCapacity(len + count);
    for (uint32_t i = 0; i < count; ++i) m_block->Put(len + i, ch);
    m_block->Put(len + count, 0);
}

// ---- growth and buffers ----

void CRefString::MakeUnique() {
    // Only a shared block is copied, and the copy keeps the full capacity, not just the length.
    if (m_block->refs < 2) return;
    Block* b = NewBlock(m_block->capacity, m_block->Wide());
    // The whole character area, terminator included (capacity + 1 bytes for both widths).
    std::memcpy(b->Bytes(), m_block->Bytes(), static_cast<size_t>(m_block->capacity) + 1);
    Adopt(b);
}

void CRefString::EnsureCapacity(uint32_t n) {
    // Returns early only when the block is unshared and already holds n characters; a shared block
    // is always copied, even when large enough. Growth is exact: appending 5 characters to 10 asks
    // for 15 and gets 15.
    if (m_block->CapacityChars() >= n && m_block->refs < 2) return;
    const bool wide = m_block->Wide();
    Block* b = NewBlock(RawCapacity(n, wide), wide);
    uint32_t len = Length();
    // When n is below the length, the text is cut to n characters.
    if (len > n) len = n;
    for (uint32_t i = 0; i < len; ++i) b->Put(i, m_block->At(i));
    b->Put(len, 0);
    Adopt(b);
}

void CRefString::Reserve(uint32_t n) {
    // Unlike EnsureCapacity, this leaves a shared block with enough room shared.
    if (m_block->CapacityChars() < n) EnsureCapacity(n);
}

uint32_t CRefString::GetFreeCapacity() const { return m_block->CapacityChars() - Length(); }
uint32_t CRefString::GetCapacity() const { return m_block->CapacityChars(); }

const char* CRefString::c_str() const { return m_block->Bytes(); }
const char16_t* CRefString::wc_str() const { return m_block->Units(); }

char* CRefString::PrepareBuffer(uint32_t n) {
    const uint32_t cap = m_block->CapacityChars();
    const uint32_t m = n > cap ? n : cap;
    // A block is returned of at least max(n, capacity) characters, without copying the old text.
    // An unshared block that is large enough comes back as it is, content untouched.
    if (m == 0 || (m_block->refs == 1 && cap >= n)) return m_block->Bytes();
    const bool wide = m_block->Wide();
    Block* b = NewBlock(RawCapacity(m, wide), wide);
    // Besides the empty text NewBlock writes, a terminator is placed at m, so a write that fills
    // the whole area stays terminated.
    b->Put(m, 0);
    Adopt(b);
    return m_block->Bytes();
}

char* CRefString::GetBuffer(uint32_t n) {
    const uint32_t cap = m_block->CapacityChars();
    // Unshares or grows to max(n, capacity) with the text kept, so the buffer never shrinks below
    // its former size.
    if (m_block->refs > 1 || cap < n) EnsureCapacity(n > cap ? n : cap);
    return m_block->Bytes();
}

void CRefString::ReleaseBuffer(int32_t newLength) {
    MakeUnique();
    // -1 measures up to the first terminator. A length above the capacity is cut to it, so
    // ReleaseBuffer(500) on a 100-character block ends the text at 100.
    uint32_t len = newLength < 0 ? m_block->Length() : static_cast<uint32_t>(newLength);
    const uint32_t cap = m_block->CapacityChars();
    if (len > cap) len = cap;  // never write the terminator outside the block
    m_block->Put(len, 0);
}

// ---- reading ----

uint32_t CRefString::Length() const { return m_block->Length(); }
bool CRefString::IsWide() const { return m_block->Wide(); }
bool CRefString::IsEmpty() const { return m_block->At(0) == 0; }

// An empty text answers 0 for any index without reading past its terminator.
char16_t CRefString::GetAt(uint32_t index) const { return IsEmpty() ? 0 : m_block->At(index); }

char16_t CRefString::operator[](uint32_t index) const {
    if (m_block->Wide()) return m_block->Units()[index];
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(m_block->Bytes()[index])));
}

uint8_t CRefString::ByteAt(uint32_t index) const { return static_cast<uint8_t>(m_block->Bytes()[index]); }

uint32_t CRefString::GetBlockCapacity() const { return m_block->capacity; }
uint32_t CRefString::GetBlockBytes() const { return m_block->SizeBytes(); }
uint32_t CRefString::GetRefCount() const { return m_block->refs; }

// ---- width changes ----

void CRefString::MakeWide() {
    if (m_block->Wide()) return;
    const uint32_t n = Length();
    Block* b = NewBlock(RawCapacity(n, true), true);
    const char* src = m_block->Bytes();
    char16_t* dst = b->Units();
    // The bound i <= n copies the terminator too, widened to a two-byte zero.
    for (uint32_t i = 0; i <= n; ++i) dst[i] = static_cast<uint8_t>(src[i]);
    Adopt(b);
}

void CRefString::Widen() { MakeWide(); }

void CRefString::Narrow() {
    if (!m_block->Wide()) return;
    const uint32_t n = Length();
    // The 8-bit block is sized exactly to the length, so any spare capacity of the wide block is
    // dropped.
    Block* b = NewBlock(n, false);
    const char16_t* src = m_block->Units();
    for (uint32_t i = 0; i < n; ++i) b->Bytes()[i] = src[i] < 256 ? static_cast<char>(src[i]) : '*';
    b->Bytes()[n] = 0;
    Adopt(b);
}
