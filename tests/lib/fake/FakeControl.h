// The scripted answers of the test library and what it saw. The test owns one record and hands
// its address to the library through the environment, so it survives unloading and reloading.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

constexpr const char* kFakeControlVariable = "PELMO_FAKE_OMBRISK_CONTROL";

struct FakeDraw {
    void* buffer = nullptr;
    int32_t pitch = 0;
    uint16_t mode = 0;
    uint16_t drawType = 0;
    uint8_t updateFailed = 0;
    uint8_t showFailurePage = 0;
    int build = 0;
};

struct FakeControl {
    // scripted answers
    int16_t initializeResult = 0;
    int16_t enterResult = 0;
    int completeAfterDraws = 1;  // the session ends after this many draws; below 0 never
    int updateAfterDraws = -1;   // a staged update is reported once after this many draws
    uint8_t consumeMessages = 0;
    uint32_t pixel = 0xFF102030;  // written into the buffer's first pixel by each draw
    void (*onDraw)(FakeControl*) = nullptr;
    // Shares of the visit's preparation that answer "more is left" before the one that says done.
    int prepareSharesLeft = 0;
    // The answer to OM_VALUE_WAY_BACK_AREA ("left,top,right,bottom"); empty text when unset.
    char wayBackArea[48] = {};

    // what happened
    int versionStringCalls = 0;
    int versionIntCalls = 0;
    int initializeCalls = 0;
    int shutDownCalls = 0;
    int enterCalls = 0;
    int paletteCalls = 0;
    int valueCalls = 0;
    int32_t lastLibVersion = 0;
    int32_t lastApplicationId = 0;
    bool lastNameWasNull = false;
    char lastName[64] = {};
    int32_t lastChannelId = 0;
    float lastPrice = 0.0f;
    uint16_t lastDebugBuild = 0;
    int lastBuild = 0;          // which build of the library answered the last initialise
    int initializesThisLoad = 0;  // the library's own count, fresh after each load
    uint16_t lastMenuType = 0;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    const uint8_t* lastPalette = nullptr;
    uint8_t lastPaletteFirst = 0;
    int prepareCalls = 0;  // not among `calls`: the game's frames ask for it throughout
    int32_t lastPrepareBudget = 0;
    int32_t lastPrepareWidth = 0;
    int32_t lastPrepareHeight = 0;
    int drawCount = 0;
    FakeDraw draws[64];
    UINT messages[64] = {};
    LPARAM messageLParams[64] = {};
    int messageCount = 0;
    char calls[512] = {};  // export names without the prefix, each followed by ' '
    // Draws the library would answer with "Must call OM_EnterMenuSession": after its session was
    // found complete, or before one was entered.
    int drawsOutsideSession = 0;
};
