// The library's one text type: a pointer to a shared, reference-counted, copy-on-write text block
// holding 8-bit text (Latin-1 where a code matters) or UTF-16 text (char16_t).
#pragma once

#include <cstdarg>
#include <cstdint>

// Texts are handed between the library's objects on the main thread only: the reference count is
// a plain integer.
class CRefString {
public:
    // Construction and destruction.
    CRefString();
    CRefString(const CRefString& other);
    CRefString(const char* text);  // NOLINT(google-explicit-constructor): texts convert freely
    CRefString(const char* bytes, uint32_t n);
    CRefString(const char16_t* units, uint32_t n);
    CRefString(char16_t ch, uint32_t count);
    ~CRefString();

    void Reset();  // shares the empty block unless already on it
    void Empty();  // releases and shares the empty block
    void Clear();  // keeps an unshared buffer, writing a terminator at 0

    // Assignment.
    CRefString& operator=(const CRefString& other);
    CRefString& operator=(const char* text);
    void Assign(const CRefString& other);
    void Assign(const char* bytes, uint32_t n);
    void Set(const char* text);
    void AssignLeft(const CRefString& other, uint32_t count);
    // Writes one character; a character above 255 widens an 8-bit string first. The index must lie
    // within the capacity; no terminator moves.
    void SetAt(uint32_t index, char16_t ch);

    // Appending.
    void AppendN(const char* bytes, uint32_t n);
    void Append(const char* text);
    CRefString& operator+=(const char* text);
    CRefString& operator+=(char ch);
    void AppendN(const CRefString& other, uint32_t n);
    void Append(const CRefString& other);
    CRefString& operator+=(const CRefString& other);
    void AppendRepeated(char16_t ch, uint32_t count);

    // Capacity and direct buffers. Capacities are counted in characters. Growth is exact.
    void EnsureCapacity(uint32_t n);
    void Reserve(uint32_t n);
    uint32_t GetFreeCapacity() const;
    uint32_t GetCapacity() const;  // in characters
    // The characters: bytes of an 8-bit text, or the bytes of the UTF-16 units of a wide one.
    const char* c_str() const;
    // The characters of a wide text as UTF-16 units (meaningful only when IsWide()).
    const char16_t* wc_str() const;
    // A writable buffer of at least n characters whose present content need not survive.
    char* PrepareBuffer(uint32_t n);
    // A writable, unshared buffer of at least n characters with the text kept.
    char* GetBuffer(uint32_t n);
    // Ends direct writing; -1 measures the text up to its terminator.
    void ReleaseBuffer(int32_t newLength = -1);

    // Reading.
    uint32_t Length() const;
    bool IsWide() const;
    bool IsEmpty() const;
    bool HasText() const { return !IsEmpty(); }
    char16_t GetAt(uint32_t index) const;       // 8-bit characters zero-extended
    char16_t operator[](uint32_t index) const;  // 8-bit characters sign-extended (0xE9 -> 0xFFE9)
    uint8_t ByteAt(uint32_t index) const;

    // Inspection of the shared block (tests and diagnostics).
    uint32_t GetBlockCapacity() const;  // the capacity field: n for 8-bit text, 2n + 1 for wide
    uint32_t GetBlockBytes() const;     // bytes the block occupies: capacity + 10
    uint32_t GetRefCount() const;
    bool SharesBlockWith(const CRefString& other) const { return m_block == other.m_block; }

    // Width changes.
    void Widen();
    void Narrow();  // characters above 255 become '*'

    // File form: wide text with characters above 255 is written as "UNICODE-HEX<" + four hex
    // digits per UTF-16 unit (low byte first) + ">".
    void EncodeForFile(CRefString& out) const;
    void DecodeFromFile();

    // Search. Positions are character indexes; -1 means not found.
    int32_t Find(char16_t ch, uint32_t start = 0, bool forward = true) const;
    int32_t Find(const CRefString& needle, uint32_t start = 0) const;
    int32_t Find(const char* needle, uint32_t start = 0) const;
    int32_t FindNoCase(const CRefString& needle, uint32_t start = 0) const;
    uint32_t CountLines(uint32_t start = 0) const;

    // Comparison: only the sign of the result carries meaning. Two 8-bit texts fold A-Z onto a-z;
    // wherever a wide text takes part (and in CompareN) a-z are folded onto A-Z.
    int Compare(const CRefString& other) const;
    int Compare(const char* text) const;
    int CompareNoCase(const CRefString& other) const;
    int CompareNoCase(const char* text) const;
    int CompareN(const CRefString& other, uint32_t n) const;

    // Replacement, deletion, insertion.
    bool ReplaceFirst(const char* oldText, const char* newText, uint32_t start = 0);
    bool ReplaceFirst(const char* oldText, const CRefString& newText, uint32_t start = 0);
    bool ReplaceFirst(const CRefString& oldText, const CRefString& newText, uint32_t start = 0);
    int32_t ReplaceAll(const char* oldText, const CRefString& newText, uint32_t start = 0);
    int32_t ReplaceAll(const CRefString& oldText, const CRefString& newText, uint32_t start = 0);
    void Delete(uint32_t start, uint32_t count);
    void Insert(const char* text, uint32_t index);  // 8-bit strings
    void ReplaceChar(char from, char to);           // 8-bit strings

    // Trimming and filtering.
    void TrimRight();
    void TrimLeft();
    void KeepChars(const char* set);
    void RemovePrefixNoCase(const CRefString& prefix);
    bool RemoveSuffixNoCase(const char* suffix);
    bool RemoveSuffixNoCase(const CRefString& suffix);

    // Substrings, in this string's width.
    void Mid(uint32_t start, CRefString& out) const;
    void Mid(uint32_t start, uint32_t count, CRefString& out) const;

    // Formatting and numbers.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* format, va_list args);
    bool ReplaceIntPlaceholder(int32_t value, int zeroPad = 0, uint32_t width = 0);
    bool SetInt(int32_t value, int zeroPad = 0, uint32_t width = 0);
    bool ReplaceFloatPlaceholder(float value, int zeroPad = 0, uint32_t width = 0, uint32_t precision = 0);
    int32_t ToInt() const;
    double ToFloat() const;
    void SetIntRadix(int32_t value, uint32_t radix);

    // Path joining (8-bit strings); the separator written is '/'.
    void AppendPath(const char* text);
    void AppendPath(const char* text, uint32_t n);
    void AssignConcat(const char* folder, const char* name);
    void AssignConcat3(const char* folder, const char* name, const char* extension);
    void FlattenPath(const char* prefix, const char* path, const char* suffix, const char* suffix2 = nullptr);
    // Appends the separator and the other text, the separator only between two non-empty texts.
    void AssignConcat(const char* separator, const CRefString& other);

private:
    struct Block;
    explicit CRefString(Block* block) : m_block(block) {}
    static Block* EmptyBlock();
    static Block* NewBlock(uint32_t capacity, bool wide);
    static void Release(Block* block);
    void Adopt(Block* block);  // releases the current block and takes the given one
    void MakeUnique();
    void MakeWide();
    bool Owns(const void* p) const;
    void ReplaceRange(uint32_t at, uint32_t count, const CRefString& with);
    void AppendFormatted(const char* format, va_list args, bool replace);

    Block* m_block;
};

// Splits a path into its folder part (no trailing separator; empty when there is none or the path
// starts with its separator) and its file-name part. Either out may be null.
void SplitPath(const CRefString& path, CRefString* folder, CRefString* name);
void SplitPath(const char* path, CRefString* folder, CRefString* name);
