// Message types, the listener list and broadcasting.
#include "storefront/object/CMessage.h"

#include "storefront/core/memory/CNamedList.h"

namespace {

// Made on first call, so the start-up registrations below always find a constructed registry,
// whatever order static objects are initialised in.
CNamedValueList& MessageTypes() {
    static CNamedValueList types;
    return types;
}

// Wraps the listener array so that FreeAll is called on it when the process-wide instance is
// destroyed at exit.
struct ListenerList {
    CPointerArray array;
    ~ListenerList() { array.FreeAll(); }
};

}  // namespace

CNamedList& GetMessageTypeList() { return MessageTypes(); }

// A name already present, in any case, answers its existing index, so registering the same name
// again gives the same id.
int32_t GetMessageTypeId(const char* name) {
    CNamedValueList& types = MessageTypes();
    const int32_t at = types.FindIndexByName(name, -1);
    return at >= 0 ? at : types.Add(name, 0);
}

CPointerArray& GetMessageListeners() {
    static ListenerList list;
    return list.array;
}

// Duplicates are not checked: a listener added twice is given each broadcast twice.
void AddMessageListener(CMessageListener* listener) {
    CPointerArray& list = GetMessageListeners();
    list.GrowTo(list.m_count + 1);
    list.m_items[list.m_count++] = listener;
}

// Removes only the first occurrence and shifts later entries down, keeping the broadcast order; a
// listener not in the list is ignored.
void RemoveMessageListener(CMessageListener* listener) {
    CPointerArray& list = GetMessageListeners();
    for (uint32_t i = 0; i < list.m_count; ++i) {
        if (list.m_items[i] != listener) continue;
        for (uint32_t j = i + 1; j < list.m_count; ++j) list.m_items[j - 1] = list.m_items[j];
        --list.m_count;
        return;
    }
}

bool BroadcastMessage(CPointerArray& listeners, const CMessage& message) {
    bool taken = false;
    for (uint32_t i = 0; i < listeners.m_count; ++i) {
        // The call comes before the OR so that every listener gets the message even after an
        // earlier one took it.
        taken = static_cast<CMessageListener*>(listeners.m_items[i])->TakeMessage(message) || taken;
    }
    return taken;
}

// Registered at start-up in this order, so the identifiers are 0, 1, 2, ...
int32_t CChangedAntiAliasingMessage::s_TypeId = GetMessageTypeId("CChangedAntiAliasingMessage");
int32_t CCharacterTypedMessage::s_TypeId = GetMessageTypeId("CCharacterTypedMessage");
int32_t CPlaySoundMessage::s_TypeId = GetMessageTypeId("CPlaySoundMessage");
int32_t CDoIdleProcessingMessage::s_TypeId = GetMessageTypeId("CDoIdleProcessingMessage");
int32_t CItemAddedToVirtualArrayMessage::s_TypeId = GetMessageTypeId("CItemAddedToVirtualArrayMessage");

// Each constructor stamps the type id its class registered at start-up.
CChangedAntiAliasingMessage::CChangedAntiAliasingMessage() : CMessage(s_TypeId) {}

CCharacterTypedMessage::CCharacterTypedMessage(uint32_t character) : CMessage(s_TypeId), m_Character(character) {}

CPlaySoundMessage::CPlaySoundMessage(const CRefString& soundFile) : CMessage(s_TypeId), m_SoundFile(soundFile) {}
