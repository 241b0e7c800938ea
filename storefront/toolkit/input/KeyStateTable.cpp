// The key state table: down and pressed bits per scan code, a ring of at most nine typed codes.
#include "storefront/toolkit/input/KeyStateTable.h"

#include <cstdlib>

// The handler array comes from realloc in AddCharHandler, so it is released with free.
KeyStateTable::~KeyStateTable() { std::free(m_handlers); }

KeyStateTable& GetKeyStateTable()
{
    static KeyStateTable table;
    return table;
}

// Bit 0 of each word is the down state; bit 1 records a press since the last ClearPressedBits.
bool KeyStateTable::IsKeyDown(uint32_t code) const
{
    if (code == 0)
        return true;
    return code < kKeyCount && (m_words[code] & 1u) != 0;
}

bool KeyStateTable::WasPressed(uint32_t code) const { return code < kKeyCount && (m_words[code] & 2u) != 0; }

// A press sets both bits, while a release clears only the down bit. WasPressed therefore stays
// true until ClearPressedBits runs. Code 0 is never stored.
void KeyStateTable::KeyPressed(uint32_t code)
{
    if (code != 0 && code < kKeyCount)
        m_words[code] |= 3u;
}

void KeyStateTable::KeyReleased(uint32_t code)
{
    if (code != 0 && code < kKeyCount)
        m_words[code] &= ~1u;
}

void KeyStateTable::ClearPressedBits()
{
    for (uint32_t i = 1; i < kKeyCount; ++i)
        m_words[i] &= ~2u;
}

void KeyStateTable::ClearDownBits()
{
    for (uint32_t i = 1; i < kKeyCount; ++i)
        m_words[i] &= ~1u;
}

void KeyStateTable::ClearQueue() { m_count = m_write = m_read = 0; }

void KeyStateTable::ResetAll()
{
    ClearPressedBits();
    ClearDownBits();
    ClearQueue();
}

// Handlers run in the order they were added. Only codes that no handler takes are queued. The ring
// has ten slots but keeps at most nine codes: the tenth code brings the count to 10, it drops back
// to 9, and the read index skips past the oldest.
void KeyStateTable::CharTyped(uint32_t code)
{
    if (code == 0)
        return;
    for (uint32_t i = 0; i < m_handlerCount; ++i)
        if (m_handlers[i].function(m_handlers[i].context, code))
            return;
    m_ring[m_write] = static_cast<uint8_t>(code);
    m_write = (m_write + 1) % kRingSize;
    if (++m_count == kRingSize) {
        // The ring is full: the oldest code goes.
        m_count = kRingSize - 1;
        m_read = (m_read + 1) % kRingSize;
    }
}

// Code 0 is never queued, so 0 here always means the queue is empty.
uint32_t KeyStateTable::GetNextKey()
{
    if (m_count == 0)
        return 0;
    const uint32_t code = m_ring[m_read];
    m_read = (m_read + 1) % kRingSize;
    --m_count;
    return code;
}

// Capacity starts at 4 and then doubles. If realloc fails, the handler is not added and the
// existing array stays as it was.
void KeyStateTable::AddCharHandler(CharHandler handler, void* context)
{
    if (m_handlerCount == m_handlerCapacity) {
        const uint32_t capacity = m_handlerCapacity ? m_handlerCapacity * 2 : 4;
        void* grown = std::realloc(m_handlers, capacity * sizeof(Handler));
        if (!grown)
            return;
        m_handlers = static_cast<Handler*>(grown);
        m_handlerCapacity = capacity;
    }
    m_handlers[m_handlerCount++] = Handler{handler, context};
}

// Removes only the first entry matching both function and context, shifting later ones down so the
// call order holds.
void KeyStateTable::RemoveCharHandler(CharHandler handler, void* context)
{
    for (uint32_t i = 0; i < m_handlerCount; ++i) {
        if (m_handlers[i].function == handler && m_handlers[i].context == context) {
            for (uint32_t j = i + 1; j < m_handlerCount; ++j)
                m_handlers[j - 1] = m_handlers[j];
            --m_handlerCount;
            return;
        }
    }
}
