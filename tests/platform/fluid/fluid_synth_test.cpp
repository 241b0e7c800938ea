// FluidSynth bound at run time: the installed library binds, a missing one is refused with its
// reason, and a synthesiser that cannot start in full (no library, no synthesiser, no load-check
// synthesiser, a library cut short) refuses every song, says why once, and reports that it failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/libs/cut_library.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/fluid/FluidApi.h"
#include "platform/fluid/FluidMidiSynth.h"

namespace {

constexpr const char* kBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A copy of the real table whose synthesiser maker fails from its `g_failFrom`-th call on
// (1-based; 0 never fails).
platform::FluidApi g_patched;
int g_failFrom = 0;
int g_synthsMade = 0;

fluid_synth_t* countedNewSynth(fluid_settings_t* settings) {
    ++g_synthsMade;
    if (g_failFrom > 0 && g_synthsMade >= g_failFrom) return nullptr;
    return platform::fluidApi(nullptr)->newSynth(settings);
}

const platform::FluidApi* patchedApi(std::string* why) {
    const platform::FluidApi* real = platform::fluidApi(why);
    if (!real) return nullptr;
    g_patched = *real;
    g_patched.newSynth = countedNewSynth;
    return &g_patched;
}

// The real table, counting the frames the synthesiser renders.
platform::FluidApi g_counted;
long g_framesSynthesised = 0;

int countedWrite(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr) {
    g_framesSynthesised += len;
    return platform::fluidApi(nullptr)->synthWriteFloat(synth, len, lout, loff, lincr, rout, roff, rincr);
}

const platform::FluidApi* countedApi(std::string* why) {
    const platform::FluidApi* real = platform::fluidApi(why);
    if (!real) return nullptr;
    g_counted = *real;
    g_counted.synthWriteFloat = countedWrite;
    return &g_counted;
}

const platform::FluidApi* missingApi(std::string* why) {
    static platform::FluidApi api;
    return platform::bindFluidApi("libfluidsynth-not-installed.so.3", api, why) ? &api : nullptr;
}

// The installed library's file cut short, as a failed copy leaves it.
const platform::FluidApi* cutApi(std::string* why) {
    static platform::FluidApi api;
    const std::string copy = fixtures::cutLibraryCopy(platform::kFluidLibrary);
    return platform::bindFluidApi(copy.c_str(), api, why) ? &api : nullptr;
}

TEST(FluidBinding, BindsEveryFunctionFromTheInstalledLibrary) {
    std::string why;
    const platform::FluidApi* api = platform::fluidApi(&why);
    ASSERT_NE(api, nullptr) << why;
    const auto* slots = reinterpret_cast<void* const*>(api);
    for (size_t i = 0; i < sizeof(platform::FluidApi) / sizeof(void*); ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

TEST(FluidBinding, AMissingLibraryIsRefusedWithTheLoadersReason) {
    platform::FluidApi api{};
    std::string why;
    EXPECT_FALSE(platform::bindFluidApi("libfluidsynth-not-installed.so.3", api, &why));
    EXPECT_NE(why.find("libfluidsynth-not-installed.so.3"), std::string::npos) << why;
    EXPECT_EQ(api.newSynth, nullptr);
}

TEST(FluidSynthStart, ASynthesiserThatCannotStartRefusesEverySongAndSaysWhy) {
    if (!std::filesystem::exists(kBank)) GTEST_SKIP() << "the TimGM6mb instrument bank is needed";
    const std::string tune = fixtures::midiSong({{0, 60, 480}, {0, 62, 480}});
    struct Case {
        const char* name;
        platform::FluidApiSource source;
        int failFrom;
        bool plays;
        const char* reason;  // in the refusal and the line on stderr
    };
    const Case cases[] = {
        {"everything starts", &patchedApi, 0, true, ""},
        {"no library", &missingApi, 0, false, "libfluidsynth-not-installed.so.3"},
        {"library cut short", &cutApi, 0, false, "cut short"},
        {"no synthesiser", &patchedApi, 1, false, "no synthesiser"},
        {"no load-check synthesiser", &patchedApi, 2, false, "load check"},
    };
    for (const Case& c : cases) {
        g_failFrom = c.failFrom;
        g_synthsMade = 0;
        testing::internal::CaptureStderr();
        std::unique_ptr<platform::MidiSynth> synth = platform::createFluidSynthFrom(22050, c.source);
        ASSERT_NE(synth, nullptr) << c.name;
        for (int play = 0; play < 2; ++play) {
            std::string why;
            EXPECT_EQ(synth->play(reinterpret_cast<const uint8_t*>(tune.data()), tune.size(), &why), c.plays)
                << c.name << " play " << play << ": " << why;
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        }
        EXPECT_EQ(synth->startFailed(), !c.plays) << c.name;
        synth->stop();
        synth.reset();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.plays) {
            EXPECT_EQ(err.find("audio:"), std::string::npos) << c.name << ": " << err;
        } else {
            EXPECT_NE(err.find(std::string("audio: no music: ")), std::string::npos) << c.name << ": " << err;
            EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        }
    }
    g_failFrom = 0;
}

// The library and bank load only when asked (the game asks once its first frame is shown) or when
// a song is played first: nothing is bound at the synthesiser's making, so no load competes with
// the game's start-up.
TEST(FluidSynthStart, NothingLoadsUntilAskedOrASongPlays) {
    if (!std::filesystem::exists(kBank)) GTEST_SKIP() << "the TimGM6mb instrument bank is needed";
    const std::string tune = fixtures::midiSong({{0, 60, 480}});
    // Never asked, never played: ended before any load began (a load under way would finish first).
    g_failFrom = 0;
    g_synthsMade = 0;
    std::unique_ptr<platform::MidiSynth> unused = platform::createFluidSynthFrom(22050, &patchedApi);
    ASSERT_NE(unused, nullptr);
    EXPECT_FALSE(unused->startFailed());
    unused.reset();
    EXPECT_EQ(g_synthsMade, 0) << "loaded without being asked";
    for (const bool asked : {true, false}) {
        g_synthsMade = 0;
        std::unique_ptr<platform::MidiSynth> synth = platform::createFluidSynthFrom(22050, &patchedApi);
        ASSERT_NE(synth, nullptr);
        if (asked) {
            synth->beginLoading();
            synth->beginLoading();  // a second ask starts no second load
        }
        std::string why;
        EXPECT_TRUE(synth->play(reinterpret_cast<const uint8_t*>(tune.data()), tune.size(), &why)) << why;
        // The song's synthesiser and the load check's, once.
        EXPECT_EQ(g_synthsMade, 2) << "asked " << asked;
        synth->stop();
    }
}

// A song played through is kept as rendered: its next play (a looping song's next turn) gives the
// same frames and the same end with the synthesiser at rest, and another song is synthesised again.
TEST(FluidSynthTake, ASongPlayedThroughIsCopiedAtItsNextPlay) {
    if (!std::filesystem::exists(kBank)) GTEST_SKIP() << "the TimGM6mb instrument bank is needed";
    constexpr uint32_t kRate = 22050;
    constexpr int kRender = 1000;
    const std::string tune = fixtures::midiSong({{0, 60, 240}, {240, 64, 240}, {480, 67, 480}});
    const std::string other = fixtures::midiSong({{0, 62, 480}});
    std::unique_ptr<platform::MidiSynth> synth = platform::createFluidSynthFrom(kRate, &countedApi);
    ASSERT_NE(synth, nullptr);
    // Each play: the frames through the render that told the end and 1.5 s more, and that render.
    const auto play = [&](const std::string& song, int& endedAt) {
        EXPECT_TRUE(synth->play(reinterpret_cast<const uint8_t*>(song.data()), song.size(), nullptr));
        std::vector<float> out;
        endedAt = -1;
        for (int r = 0; r < 200 && (endedAt < 0 || r < endedAt + 34); ++r) {
            std::vector<float> block(kRender * 2, 0.0f);
            synth->render(block.data(), kRender);
            if (synth->takeEndNotice()) endedAt = r;
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    };
    int firstEnd = 0, againEnd = 0, otherEnd = 0;
    g_framesSynthesised = 0;
    const std::vector<float> first = play(tune, firstEnd);
    ASSERT_GT(firstEnd, 0) << "the song never ended";
    EXPECT_GT(g_framesSynthesised, long{firstEnd} * kRender);
    g_framesSynthesised = 0;
    const std::vector<float> again = play(tune, againEnd);
    EXPECT_EQ(againEnd, firstEnd);
    ASSERT_EQ(again.size(), first.size());
    // The kept tail is a second; after it the copy is silent where the synthesiser rang on.
    const size_t kept = (static_cast<size_t>(firstEnd + 1) * kRender + kRate) * 2;
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(kept), again.begin()));
    // Only the blocks rendered to be dropped: the load check's and the silencing's.
    EXPECT_LE(g_framesSynthesised, 128) << "synthesised again";
    g_framesSynthesised = 0;
    play(other, otherEnd);
    EXPECT_GT(g_framesSynthesised, long{otherEnd} * kRender) << "another song is synthesised";
    synth->stop();
}

}  // namespace
