// A stand-in storefront library for the binding's tests: every export answers from the control
// record that the test placed in the environment.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/OmbriskApi.h"
#include "tests/lib/fake/FakeControl.h"

#ifndef FAKE_BUILD
// Recorded in lastBuild and in each FakeDraw, so a test can tell which build of the fake answered;
// it is 1 when the build sets none.
#define FAKE_BUILD 1
#endif

namespace {

// The library's own state: zero after every load, as a freshly loaded library's is.
int g_initializes = 0;
// True from EnterMenuSession until the scripted number of draws, a WM_CLOSE, or ShutDown. While it
// is true, draws write the pixel and the completion check answers "not done".
bool g_sessionActive = false;
// Between an entered session and the completion check that answered it over, as the library counts it.
bool g_inMenu = false;
// Draws since the session was entered, compared with completeAfterDraws; EnterMenuSession resets
// it.
int g_sessionDraws = 0;
// Every draw since this load, never reset; IsASystemUpdateRequired compares it with
// updateAfterDraws.
int g_draws = 0;
// Limits the update report to once per load.
bool g_updateReported = false;

// Reads the record's hex address from the environment on every call. If the variable is unset or
// parses to zero, it returns a static blank record so each export still works. A null name skips
// the log. Otherwise the name and a space are appended only if they fit with the terminator: with
// 500 characters used, "ShutDown" needs 500+8+2=510 ≤ 512 and is added. Once the log is full it
// stops growing, but the counters still count.
FakeControl* control(const char* call) {
    static FakeControl none;
    const char* v = std::getenv(kFakeControlVariable);
    FakeControl* c = v ? reinterpret_cast<FakeControl*>(std::strtoull(v, nullptr, 16)) : nullptr;
    if (!c) return &none;
    if (!call) return c;
    size_t used = std::strlen(c->calls);
    if (used + std::strlen(call) + 2 <= sizeof c->calls) {
        std::strcat(c->calls, call);
        std::strcat(c->calls, " ");
    }
    return c;
}

}  // namespace

OMBRISK_EXPORT const char* omdll_GetDLLVersionAsString() {
    control("GetDLLVersionAsString")->versionStringCalls++;
    return "Fake 1.0";
}

OMBRISK_EXPORT int32_t omdll_GetDLLVersionAsInt() {
    control("GetDLLVersionAsInt")->versionIntCalls++;
    return 3;
}

// The name is copied into lastName, cut to 63 characters. A null name is recorded as the flag plus
// an empty copy.
OMBRISK_EXPORT int16_t omdll_Initialize(int32_t ApplicationID, const char* ApplicationName, int32_t ChannelID,
                                        float ApplicationPrice, uint16_t DebugBuild, int32_t LibVersion) {
    FakeControl* c = control("Initialize");
    c->initializeCalls++;
    c->initializesThisLoad = ++g_initializes;
    c->lastLibVersion = LibVersion;
    c->lastApplicationId = ApplicationID;
    c->lastNameWasNull = ApplicationName == nullptr;
    std::snprintf(c->lastName, sizeof c->lastName, "%s", ApplicationName ? ApplicationName : "");
    c->lastChannelId = ChannelID;
    c->lastPrice = ApplicationPrice;
    c->lastDebugBuild = DebugBuild;
    c->lastBuild = FAKE_BUILD;
    return c->initializeResult;
}

OMBRISK_EXPORT void omdll_ShutDown() {
    control("ShutDown")->shutDownCalls++;
    // Ending the session here also clears g_inMenu, so draws after shutdown count as outside a
    // session.
    g_sessionActive = false;
    g_inMenu = false;
}

OMBRISK_EXPORT int16_t omdll_EnterMenuSession(uint16_t MenuType, int32_t MenuWidthInPixels,
                                              int32_t MenuHeightInPixels) {
    FakeControl* c = control("EnterMenuSession");
    c->enterCalls++;
    c->lastMenuType = MenuType;
    c->lastWidth = MenuWidthInPixels;
    c->lastHeight = MenuHeightInPixels;
    // The session is marked active even when enterResult is scripted as a failure.
    g_sessionActive = true;
    g_inMenu = true;
    g_sessionDraws = 0;
    return c->enterResult;
}

// Completion is answered only once the session is inactive, and that answer is what ends g_inMenu.
// Draws after the session ended but before this check still count as inside it.
OMBRISK_EXPORT uint8_t omdll_IsTheMenuSessionComplete() {
    control("IsTheMenuSessionComplete");
    if (g_sessionActive) return 0;
    g_inMenu = false;
    return 1;
}

OMBRISK_EXPORT void omdll_DrawNextFrameIntoBuffer(void* pDestinationBuffer, int32_t pitch, uint16_t BufferMode,
                                                  uint16_t DrawType, uint8_t skipSharedUpdate,
                                                  uint8_t showLastUpdateFailed) {
    FakeControl* c = control("DrawNextFrameIntoBuffer");
    // Only the first 64 draws are kept in detail, but drawCount keeps counting past them.
    if (c->drawCount < 64) {
        c->draws[c->drawCount] = FakeDraw{pDestinationBuffer, pitch,          BufferMode, DrawType,
                                          skipSharedUpdate,   showLastUpdateFailed, FAKE_BUILD};
    }
    c->drawCount++;
    if (!g_inMenu) c->drawsOutsideSession++;
    g_draws++;
    if (!g_sessionActive) return;
    if (pDestinationBuffer) std::memcpy(pDestinationBuffer, &c->pixel, sizeof c->pixel);
    if (c->onDraw) c->onDraw(c);
    // With completeAfterDraws 1, the first draw ends the session. A negative value never ends it.
    if (c->completeAfterDraws >= 0 && ++g_sessionDraws >= c->completeAfterDraws) g_sessionActive = false;
}

OMBRISK_EXPORT int32_t omdll_GetNumberOfRectsToUpdate() {
    control("GetNumberOfRectsToUpdate");
    return 0;
}

OMBRISK_EXPORT RECT omdll_GetUpdateRect(int32_t Index) {
    control("GetUpdateRect");
    return RECT{0, 0, 1, 1};
}

OMBRISK_EXPORT uint8_t omdll_HandleWindowsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FakeControl* c = control("HandleWindowsMessage");
    if (c->messageCount < 64) {
        c->messages[c->messageCount] = message;
        c->messageLParams[c->messageCount] = lParam;
    }
    c->messageCount++;
    // Outside an active session nothing is consumed. WM_CLOSE ends the session yet is still
    // answered as not consumed.
    if (!g_sessionActive) return 0;
    if (message == WM_CLOSE) {
        g_sessionActive = false;
        return 0;
    }
    return c->consumeMessages;
}

OMBRISK_EXPORT void omdll_SetPalette(const uint8_t* pPaletteData) {
    FakeControl* c = control("SetPalette");
    c->paletteCalls++;
    c->lastPalette = pPaletteData;
    // The first byte is read only through a non-null pointer, so a null palette is recorded
    // without being touched.
    c->lastPaletteFirst = pPaletteData ? pPaletteData[0] : 0;
}

OMBRISK_EXPORT const char* omdll_GetValueAsString(const char* Name, const char* DefaultValue) {
    FakeControl* c = control("GetValueAsString");
    c->valueCalls++;
    // Only the way-back area name with non-empty scripted text is answered. Every other name gets
    // the caller's default pointer back.
    if (Name && std::strcmp(Name, OM_VALUE_WAY_BACK_AREA) == 0 && c->wayBackArea[0]) return c->wayBackArea;
    return DefaultValue;
}

OMBRISK_EXPORT int32_t omdll_GetValueAsInt(const char* Name, int32_t DefaultValue) {
    control("GetValueAsInt")->valueCalls++;
    return Name && std::strcmp(Name, "answer") == 0 ? 42 : DefaultValue;
}

OMBRISK_EXPORT float omdll_GetValueAsFloat(const char* Name, float DefaultValue) {
    control("GetValueAsFloat")->valueCalls++;
    return DefaultValue;
}

OMBRISK_EXPORT uint8_t omdll_IsASystemUpdateRequired() {
    FakeControl* c = control("IsASystemUpdateRequired");
    if (g_updateReported || c->updateAfterDraws < 0 || g_draws < c->updateAfterDraws) return 0;
    g_updateReported = true;
    // Clearing the record's setting as well keeps a reloaded copy of the library, whose
    // g_updateReported is fresh, from reporting again.
    c->updateAfterDraws = -1;
    return 1;
}

OMBRISK_EXPORT const char* omdll_GetLastErrorInformation() {
    control("GetLastErrorInformation");
    return "Extended error information is not available for the last error.";
}

OMBRISK_EXPORT uint8_t ombrisk_PrepareVisit(int32_t budgetMicroseconds, int32_t displayWidth, int32_t displayHeight) {
    // A null name keeps these calls out of `calls`; only the counters record them.
    FakeControl* c = control(nullptr);
    c->prepareCalls++;
    c->lastPrepareBudget = budgetMicroseconds;
    c->lastPrepareWidth = displayWidth;
    c->lastPrepareHeight = displayHeight;
    // Answers 1 ("more is left") while shares remain, using one up each time, then 0 from then on.
    if (c->prepareSharesLeft <= 0) return 0;
    --c->prepareSharesLeft;
    return 1;
}
