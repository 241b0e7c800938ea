// Message types by name and broadcasting to listeners.
#include <gtest/gtest.h>

#include <vector>

#include "storefront/object/CMessage.h"

namespace {

// Records the type id of every message it is given and answers with the fixed value passed to its
// constructor.
class RecordingListener : public CMessageListener {
public:
    explicit RecordingListener(bool takes) : m_takes(takes) {}
    bool TakeMessage(const CMessage& message) override {
        m_seen.push_back(message.GetTypeId());
        return m_takes;
    }
    std::vector<int32_t> m_seen;

private:
    bool m_takes;
};

// The five built-in message types get ids 0 to 4, in the order they register at start-up. A name
// not seen before gets a new id of at least 5. Names match without regard to case, so any spelling
// brings back the same id.
TEST(Messages, TypeIdsFollowStartUpRegistration) {
    EXPECT_EQ(CChangedAntiAliasingMessage::s_TypeId, 0);
    EXPECT_EQ(CCharacterTypedMessage::s_TypeId, 1);
    EXPECT_EQ(CPlaySoundMessage::s_TypeId, 2);
    EXPECT_EQ(CDoIdleProcessingMessage::s_TypeId, 3);
    EXPECT_EQ(CItemAddedToVirtualArrayMessage::s_TypeId, 4);
    EXPECT_EQ(GetMessageTypeId("cplaysoundmessage"), CPlaySoundMessage::s_TypeId);
    const int32_t fresh = GetMessageTypeId("Remove Button Border");
    EXPECT_GE(fresh, 5);
    EXPECT_EQ(GetMessageTypeId("REMOVE BUTTON BORDER"), fresh);
    EXPECT_EQ(CPlaySoundMessage("UI/Button Action.wav").GetTypeId(), 2);
    EXPECT_STREQ(CPlaySoundMessage("Player Error.wav").GetSoundFile().c_str(), "Player Error.wav");
    EXPECT_EQ(CCharacterTypedMessage(65).GetCharacter(), 65u);
}

// Expects no listener left registered by earlier tests; with none, the broadcast answers false.
TEST(Messages, BroadcastWithoutListenersAnswersFalse) {
    EXPECT_EQ(GetMessageListeners().m_count, 0u);
    EXPECT_FALSE(BroadcastMessage(GetMessageListeners(), CCharacterTypedMessage('x')));
}

// Each listener is called even after one has answered true, and the broadcast answers true if any
// listener did. Once only the false-answering listener remains, the answer is false.
TEST(Messages, EveryListenerIsCalledAndAnswersAreOred) {
    RecordingListener first(true), second(false);
    AddMessageListener(&first);
    AddMessageListener(&second);
    EXPECT_TRUE(BroadcastMessage(GetMessageListeners(), CChangedAntiAliasingMessage()));
    EXPECT_EQ(first.m_seen, std::vector<int32_t>{0});
    EXPECT_EQ(second.m_seen, std::vector<int32_t>{0});
    RemoveMessageListener(&first);
    EXPECT_FALSE(BroadcastMessage(GetMessageListeners(), CPlaySoundMessage("a.wav")));
    EXPECT_EQ(second.m_seen, (std::vector<int32_t>{0, 2}));
    // Removing both listeners leaves the shared list empty for later tests.
    RemoveMessageListener(&second);
    EXPECT_EQ(GetMessageListeners().m_count, 0u);
}

}  // namespace
