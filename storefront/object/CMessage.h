// Messages typed by name at run time, and the bus that broadcasts them to registered listeners.
#pragma once

#include <cstdint>

#include "storefront/core/memory/CPointerArray.h"
#include "storefront/core/text/CRefString.h"

class CMessage {
public:
    explicit CMessage(int32_t typeId) : m_TypeId(typeId) {}
    virtual ~CMessage() = default;
    int32_t GetTypeId() const { return m_TypeId; }

private:
    int32_t m_TypeId;
};

class CChangedAntiAliasingMessage : public CMessage {
public:
    CChangedAntiAliasingMessage();
    static int32_t s_TypeId;
};

class CCharacterTypedMessage : public CMessage {
public:
    explicit CCharacterTypedMessage(uint32_t character);
    uint32_t GetCharacter() const { return m_Character; }
    static int32_t s_TypeId;

private:
    uint32_t m_Character;
};

class CPlaySoundMessage : public CMessage {
public:
    explicit CPlaySoundMessage(const CRefString& soundFile);
    const CRefString& GetSoundFile() const { return m_SoundFile; }
    static int32_t s_TypeId;

private:
    CRefString m_SoundFile;
};

// Types registered by name only; no message of them is made.
struct CDoIdleProcessingMessage {
    static int32_t s_TypeId;
};
struct CItemAddedToVirtualArrayMessage {
    static int32_t s_TypeId;
};

// Anything that takes messages: answers true when it took the message. Listeners are not owned by
// the list and must not keep the message after they return.
class CMessageListener {
public:
    virtual ~CMessageListener() = default;
    virtual bool TakeMessage(const CMessage& message) = 0;
};

class CNamedList;
// The registry of message type names; the bit-packed reader names a message's type from it.
CNamedList& GetMessageTypeList();
// The index of the name in the message-type registry (without regard to case); a new name is
// appended and its index answered.
int32_t GetMessageTypeId(const char* name);
// The process-wide list of listeners (pointers to CMessageListener).
CPointerArray& GetMessageListeners();
// The library registers no listener; a host adds and removes its own.
void AddMessageListener(CMessageListener* listener);
void RemoveMessageListener(CMessageListener* listener);
// Every listener, first to last, is given the message; the answer is the OR of theirs, false when
// the list is empty.
bool BroadcastMessage(CPointerArray& listeners, const CMessage& message);
