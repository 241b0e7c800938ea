// The program's identity handed to SDL: the sound server and the window system are told the
// program's name and class, unless the player's own SDL variables say otherwise.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/AppIdentity.h"
#include "platform/OwnEnvironment.h"
#include "platform/sdl/SdlIdentity.h"

namespace {

const char* const kHints[] = {SDL_HINT_APP_NAME, SDL_HINT_AUDIO_DEVICE_APP_NAME, SDL_HINT_AUDIO_DEVICE_STREAM_NAME,
                              "SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};

class SdlIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kHints) ::unsetenv(name);
        SDL_ClearHints();
    }
    void TearDown() override {
        platform::setAppIdentity({});
        for (const char* name : kHints) ::unsetenv(name);
        SDL_ClearHints();
    }
};

TEST_F(SdlIdentity, SoundServerAndWindowSystemAreToldTheProgramsNameAndClass) {
    platform::AppIdentity id;
    id.name = "Pelmo Glorpers";
    id.windowClass = "net.example.game";
    platform::setAppIdentity(id);
    platform::applySdlAppNameHints();
    platform::applySdlWindowClass();
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "Pelmo Glorpers");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_APP_NAME), "Pelmo Glorpers");
    // The stream's own name, which SDL would otherwise leave as "Audio Stream".
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME), "Pelmo Glorpers");
    // SDL 2.26 reads the class from the environment alone.
    EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "net.example.game");
    EXPECT_STREQ(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), "net.example.game");
    // Set for the game alone: a program it starts gets the environment without them.
    EXPECT_TRUE(platform::isOwnVariable("SDL_VIDEO_X11_WMCLASS=net.example.game"));
    EXPECT_TRUE(platform::isOwnVariable("SDL_VIDEO_WAYLAND_WMCLASS=net.example.game"));
}

TEST_F(SdlIdentity, PlayersOwnVariablesWin) {
    ::setenv(SDL_HINT_AUDIO_DEVICE_APP_NAME, "My mixer name", 1);
    ::setenv("SDL_VIDEO_X11_WMCLASS", "my-class", 1);
    platform::AppIdentity id;
    id.name = "Pelmo Glorpers";
    id.windowClass = "net.example.game";
    platform::setAppIdentity(id);
    platform::applySdlAppNameHints();
    platform::applySdlWindowClass();
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "My mixer name");
    EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "my-class");
    // The player's class stays theirs, handed on to what the game starts; the one the game set
    // beside it is the game's own.
    EXPECT_FALSE(platform::isOwnVariable("SDL_VIDEO_X11_WMCLASS=my-class"));
    EXPECT_TRUE(platform::isOwnVariable("SDL_VIDEO_WAYLAND_WMCLASS=net.example.game"));
}

TEST_F(SdlIdentity, NoIdentityLeavesSdlsOwnChoices) {
    platform::applySdlAppNameHints();
    platform::applySdlWindowClass();
    for (const char* name : kHints) {
        EXPECT_EQ(SDL_GetHint(name), nullptr) << name;
        EXPECT_EQ(std::getenv(name), nullptr) << name;
    }
}

}  // namespace
