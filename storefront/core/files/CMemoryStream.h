// A growable block of memory as a stream; its block comes from the runtime heap.
#pragma once

#include "storefront/core/files/CStream.h"

class CMemoryStream : public CStream {
public:
    CMemoryStream() = default;
    // Takes over a runtime-heap block of `size` valid bytes.
    CMemoryStream(uint8_t* block, uint32_t size);
    ~CMemoryStream() override;

    bool IsMemory() const override { return true; }
    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    bool SeekRelative(int32_t n) override;
    bool SeekTo(uint32_t position) override;
    int32_t Tell() override { return static_cast<int32_t>(m_position); }
    int32_t Size() override { return static_cast<int32_t>(m_size); }
    // The size changes only through writes and Clear; setting it is refused.
    bool SetSize(uint32_t) override { return false; }
    void Close() override;
    uint8_t* Skip(uint32_t n) override;
    uint8_t* DetachData() override;
    bool ReadLine(CRefString& line) override;

    // Keeps the block and its capacity, so later writes reuse them.
    void Clear() { m_position = m_size = 0; }
    void CopyFrom(CMemoryStream& other);
    bool Equals(const CMemoryStream& other) const;
    void Reserve(uint32_t n);

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }
    bool OwnsBlock() const { return m_ownsBlock != 0; }

private:
    // Offset of the next read or write; seeks may put it beyond m_size.
    uint32_t m_position = 0;
    // Bytes holding data; it never exceeds m_capacity, since Write reserves before it grows the
    // size.
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    uint8_t* m_data = nullptr;
    // Nonzero when the block is freed with free() by Close and Reserve; DetachData clears it
    // before handing the block out.
    uint32_t m_ownsBlock = 0;
};
