// The down state of every key by scan code, and the small queue of typed key codes.
#pragma once

#include <cstdint>

// Scan codes the toolkit tests; extended keys sit at 256 + code.
enum ToolkitScanCode : uint32_t {
    kScanLeftCtrl = 29,
    kScanRightCtrl = 285,
    kScanLeftShift = 42,
    kScanRightShift = 54,
    kScanLeftAlt = 56,
    kScanRightAlt = 312,
};

// Typed key codes of keys without a character (characters arrive as their own codes).
enum ToolkitKeyCode : uint32_t {
    kKeyF5 = 2,
    kKeyCopy = 3,
    kKeyHome = 5,
    kKeyUp = 6,
    kKeyPageUp = 7,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyDown = 10,
    kKeyLeft = 11,
    kKeyRight = 12,
    kKeyEnter = 13,
    kKeyEnd = 14,
    kKeyPageDown = 15,
    kKeyInsert = 16,
    kKeyDelete = 17,
    kKeyContextMenu = 18,
    kKeyF1 = 19,
    kKeyF4 = 20,
    kKeyF7 = 21,
    kKeyPaste = 22,
    kKeyF8 = 23,
    kKeyCut = 24,
    kKeyF10 = 25,
    kKeyF11 = 26,
    kKeyEscape = 27,
    kKeyF6 = 28,
    kKeyF9 = 29,
    kKeySpace = 32,
};

class KeyStateTable {
public:
    static constexpr uint32_t kKeyCount = 512;
    static constexpr uint32_t kRingSize = 10;

    KeyStateTable() = default;
    ~KeyStateTable();
    KeyStateTable(const KeyStateTable&) = delete;
    KeyStateTable& operator=(const KeyStateTable&) = delete;

    // Code 0 always answers true; codes past the table answer false.
    bool IsKeyDown(uint32_t code) const;
    bool WasPressed(uint32_t code) const;
    void KeyPressed(uint32_t code);
    void KeyReleased(uint32_t code);
    void ClearPressedBits();
    void ClearDownBits();
    void ClearQueue();
    void ResetAll();
    void CharTyped(uint32_t code);
    uint32_t GetNextKey();
    uint32_t GetQueuedCount() const { return m_count; }

    // Handlers see each typed code before it is queued; one that answers true takes it.
    using CharHandler = bool (*)(void* context, uint32_t code);
    void AddCharHandler(CharHandler handler, void* context);
    void RemoveCharHandler(CharHandler handler, void* context);

private:
    struct Handler {
        CharHandler function;
        void* context;
    };
    uint32_t m_words[kKeyCount] = {};
    uint8_t m_ring[kRingSize] = {};
    uint32_t m_count = 0;
    uint32_t m_write = 0;
    uint32_t m_read = 0;
    Handler* m_handlers = nullptr;
    uint32_t m_handlerCount = 0;
    uint32_t m_handlerCapacity = 0;
};

KeyStateTable& GetKeyStateTable();
