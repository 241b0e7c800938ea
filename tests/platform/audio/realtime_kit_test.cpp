// The real-time service's request path against a stand-in bus: the priority asked stays within
// the service's most and under the one wanted, the process's run-time limit is set to the
// service's before real time is asked, and a refusal (not a call left unanswered) falls back to the
// nice value desktops give.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/RealtimeKit.h"
#include "platform/dbus/SystemRealtimeKit.h"

namespace {

// Answers as the service would, and writes down every call it was sent.
class FakeBus : public platform::RealtimeKitBus {
public:
    bool property(const char* name, int64_t& value) override {
        calls.push_back(std::string("Get ") + name);
        auto it = properties.find(name);
        if (it == properties.end()) return false;
        value = it->second;
        return true;
    }
    bool makeThreadRealtime(uint64_t tid, uint32_t priority, std::string& why) override {
        calls.push_back("MakeThreadRealtime " + std::to_string(tid) + " " + std::to_string(priority));
        if (!grantRealtime) why = answerRealtime;
        return grantRealtime;
    }
    bool makeThreadHighPriority(uint64_t tid, int32_t nice, std::string& why) override {
        calls.push_back("MakeThreadHighPriority " + std::to_string(tid) + " " + std::to_string(nice));
        if (!grantNice) why = "Operation not permitted";
        return grantNice;
    }
    std::map<std::string, int64_t> properties;
    bool grantRealtime = true;
    std::string answerRealtime = "org.freedesktop.DBus.Error.AccessDenied: Operation not permitted";
    bool grantNice = true;
    std::vector<std::string> calls;
};

std::vector<std::string>* g_calls = nullptr;
uint64_t g_limitSet = 0;

bool recordLimit(uint64_t micros) {
    g_limitSet = micros;
    if (g_calls) g_calls->push_back("RLIMIT_RTTIME " + std::to_string(micros));
    return true;
}

TEST(RealtimeKit, AsksWithinItsLimitsAndFallsBackToANiceValue) {
    struct Case {
        const char* name;
        std::map<std::string, int64_t> properties;
        int wanted;
        bool grantRealtime;
        const char* answer;  // the bus's reason when real time is not granted
        bool granted;
        std::vector<std::string> calls;  // after the property reads
    };
    const std::map<std::string, int64_t> usual = {
        {"MaxRealtimePriority", 20}, {"RTTimeUSecMax", 200000}, {"MinNiceLevel", -15}};
    const Case cases[] = {
        {"under the server, within the service's most", usual, 4, true, "", true,
         {"RLIMIT_RTTIME 200000", "MakeThreadRealtime 77 4"}},
        {"more than the service grants", {{"MaxRealtimePriority", 3}, {"RTTimeUSecMax", 50000}}, 19, true, "", true,
         {"RLIMIT_RTTIME 50000", "MakeThreadRealtime 77 3"}},
        {"real time refused", usual, 4, false, "org.freedesktop.DBus.Error.AccessDenied: not permitted", true,
         {"RLIMIT_RTTIME 200000", "MakeThreadRealtime 77 4", "MakeThreadHighPriority 77 -11"}},
        {"real time left unanswered: no nice value to undo a late grant", usual, 4, false,
         "org.freedesktop.DBus.Error.NoReply: no reply", false, {"RLIMIT_RTTIME 200000", "MakeThreadRealtime 77 4"}},
        {"a service that grants no nice value that low",
         {{"MaxRealtimePriority", 0}, {"RTTimeUSecMax", 200000}, {"MinNiceLevel", -5}}, 4, true, "", true,
         {"MakeThreadHighPriority 77 -5"}},
        {"a service that says nothing", {}, 4, true, "", true, {"MakeThreadHighPriority 77 -11"}},
    };
    for (const Case& c : cases) {
        FakeBus bus;
        bus.properties = c.properties;
        bus.grantRealtime = c.grantRealtime;
        bus.answerRealtime = c.answer;
        std::vector<std::string> calls;
        g_calls = &calls;
        std::string how, why;
        const bool granted = platform::askRealtimeKit(bus, 77, c.wanted, &recordLimit, how, why);
        g_calls = nullptr;
        EXPECT_EQ(granted, c.granted) << c.name;
        EXPECT_EQ(how.empty(), !c.granted) << c.name;
        // The limit is set before the call that needs it: merge both records in order.
        std::vector<std::string> sent;
        for (const std::string& call : bus.calls)
            if (call.rfind("Get ", 0) != 0) sent.push_back(call);
        if (!calls.empty()) sent.insert(sent.begin(), calls.begin(), calls.end());
        EXPECT_EQ(sent, c.calls) << c.name;
    }
}

TEST(RealtimeKit, SaysWhyWhenNothingIsGranted) {
    FakeBus bus;
    bus.properties = {{"MaxRealtimePriority", 20}, {"RTTimeUSecMax", 200000}};
    bus.grantRealtime = false;
    bus.grantNice = false;
    std::string how, why;
    EXPECT_FALSE(platform::askRealtimeKit(bus, 5, 4, &recordLimit, how, why));
    EXPECT_TRUE(how.empty());
    EXPECT_EQ(why, "org.freedesktop.DBus.Error.AccessDenied: Operation not permitted");
}

// Who grants is named as the player reads it: the portal's grant is not the system service's.
TEST(RealtimeKit, NamesWhoGranted) {
    class PortalBus : public FakeBus {
        const char* grantor() const override { return "the desktop portal's real-time service"; }
    };
    PortalBus portal;
    portal.properties = {{"MaxRealtimePriority", 20}, {"RTTimeUSecMax", 200000}};
    FakeBus system;
    system.properties = portal.properties;
    std::string how, why;
    ASSERT_TRUE(platform::askRealtimeKit(portal, 5, 4, &recordLimit, how, why));
    EXPECT_EQ(how, "granted by the desktop portal's real-time service");
    ASSERT_TRUE(platform::askRealtimeKit(system, 5, 4, &recordLimit, how, why));
    EXPECT_EQ(how, "granted by the system's real-time service");
}

// The portal is asked only where the program runs sandboxed, told by the sandbox's own file.
TEST(RealtimeKit, ThePortalIsAskedInASandboxAlone) {
    const std::string root = ::testing::TempDir() + "pelmo-sandbox-" + std::to_string(::getpid());
    ::mkdir(root.c_str(), 0700);
    EXPECT_EQ(platform::realtimeServiceFor(root), platform::RealtimeService::system) << "no sandbox";
    std::ofstream(root + "/.flatpak-info") << "[Application]\nname=org.example.Game\n";
    EXPECT_EQ(platform::realtimeServiceFor(root), platform::RealtimeService::portal) << "a sandbox";
    ::unlink((root + "/.flatpak-info").c_str());
    ::rmdir(root.c_str());
}

}  // namespace
