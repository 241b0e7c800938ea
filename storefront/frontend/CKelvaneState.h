// The library's one session-state record: who the game is, how the library was set up, which calls
// the game has made and the geometry of the menu session.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"

class CKelvaneState {
public:
    CKelvaneState() = default;
    CKelvaneState(const CKelvaneState&) = delete;
    CKelvaneState& operator=(const CKelvaneState&) = delete;

    // Seconds since the previous call, held to [0, 1]; the first call after loading answers 1.
    float GetFrameElapsedSeconds();

    // Debug modes: 0 off, 1 debug build, 2 forced initialisation failure, 3 close counts as
    // handled, 4 call trace; any mode but 0 shows usage reports in a box.
    int32_t GetDebugMode() const { return m_DebugMode; }
    void SetDebugMode(int32_t mode) { m_DebugMode = mode; }
    bool IsDebugBuild() const { return m_DebugBuild != 0; }
    void SetDebugBuild(bool on) { m_DebugBuild = on ? 1 : 0; }

    int32_t GetApplicationID() const { return m_ApplicationID; }
    const CRefString& GetApplicationName() const { return m_ApplicationName; }
    float GetApplicationPrice() const { return m_ApplicationPrice; }
    int32_t GetChannelID() const { return m_ChannelID; }
    int32_t GetDefaultChannelID() const { return m_DefaultChannelID; }
    int32_t GetLibVersion() const { return m_LibVersion; }
    void SetLibVersion(int32_t version) { m_LibVersion = version; }
    // Who the game is, as omdll_Initialize was told (the channel after the registry's say).
    void SetApplication(int32_t applicationId, const char* name, float price, int32_t defaultChannelId,
                        int32_t channelId);

    bool IsInitialised() const { return m_Initialised != 0; }
    void SetInitialised(bool on) { m_Initialised = on ? 1 : 0; }
    // omdll_Initialize answered 0 and no omdll_ShutDown followed: the library's folder, packs and
    // lists are in place, so a menu can be built.
    bool IsSetUp() const { return m_SetUp != 0; }
    void SetSetUp(bool on) { m_SetUp = on ? 1 : 0; }
    bool IsInitialising() const { return m_Initialising != 0; }
    void SetInitialising(bool on) { m_Initialising = on ? 1 : 0; }
    bool IsInMenu() const { return m_InMenu != 0; }
    void SetInMenu(bool on) { m_InMenu = on ? 1 : 0; }
    bool WereRectanglesAsked() const { return m_RectanglesAsked != 0; }
    void SetRectanglesAsked(bool on) { m_RectanglesAsked = on ? 1 : 0; }
    bool WasMinimalDrawUsed() const { return m_MinimalDrawUsed != 0; }
    void NoteMinimalDraw() { m_MinimalDrawUsed = 1; }
    // Frames drawn since the start-up, counted to two: the first of a session is whole whatever
    // the game asks, so only a game that drew more could have asked for a minimal one.
    bool DrewMoreThanOneFrame() const { return m_FramesDrawn > 1; }
    bool DrewAFrame() const { return m_FramesDrawn > 0; }
    void NoteFrameDrawn() { m_FramesDrawn = m_FramesDrawn > 1 ? 2 : m_FramesDrawn + 1; }
    // A draw was told to show that the last update failed: a life that follows a failed install,
    // whose frames a binding may draw whole whatever the game's habit.
    bool WasToldOfFailedUpdate() const { return m_ToldOfFailedUpdate != 0; }
    void NoteToldOfFailedUpdate() { m_ToldOfFailedUpdate = 1; }
    bool WasRectangleCountUsed() const { return m_RectangleCountUsed != 0; }
    void NoteRectangleCount() { m_RectangleCountUsed = 1; }
    bool WasSessionEntered() const { return m_SessionEntered != 0; }
    void NoteSessionEntered() { m_SessionEntered = 1; }
    bool IsSessionActive() const { return m_SessionActive != 0; }
    void SetSessionActive(bool on) { m_SessionActive = on ? 1 : 0; }

    int32_t GetMenuWidth() const { return m_MenuWidth; }
    int32_t GetMenuHeight() const { return m_MenuHeight; }
    float GetScale() const { return m_Scale; }
    int32_t GetOffsetX() const { return m_OffsetX; }
    int32_t GetOffsetY() const { return m_OffsetY; }
    // The menus are laid out for 1024 x 768: scaled to the area's width when it is taller than
    // 4:3, else to its height, and centred along the other axis.
    void SetMenuGeometry(int32_t width, int32_t height);
    // The scale SetMenuGeometry gives an area of that size (0 for an empty one).
    static float MenuScaleFor(int32_t width, int32_t height);
    uint16_t GetMenuType() const { return m_MenuType; }
    void SetMenuType(uint16_t type) { m_MenuType = type; }

    bool IsFirstSetUpPending() const { return m_FirstSetUpPending != 0; }
    // A first set-up made pending gives the frame library its folder again too.
    void SetFirstSetUpPending(bool on) {
        m_FirstSetUpPending = on ? 1 : 0;
        if (on) m_MenuFramesLocated = 0;
    }
    // The frame library has its folder and load filters since the first set-up was made pending
    // (by that set-up or ahead of it): given them again it would scan afresh and drop what it
    // loaded.
    bool AreMenuFramesLocated() const { return m_MenuFramesLocated != 0; }
    void SetMenuFramesLocated(bool on) { m_MenuFramesLocated = on ? 1 : 0; }
    bool IsAlwaysConnected() const { return m_AlwaysConnected != 0; }
    void SetAlwaysConnected(bool on) { m_AlwaysConnected = on ? 1 : 0; }
    bool DidLastWebAccessSucceed() const { return m_LastWebAccessSucceeded != 0; }
    void SetLastWebAccessSucceeded(bool on) { m_LastWebAccessSucceeded = on ? 1 : 0; }
    bool IsUpdateRequired() const { return m_UpdateRequired != 0; }
    void SetUpdateRequired(bool on) { m_UpdateRequired = on ? 1 : 0; }
    bool IsFirstSharedUpdateAttemptDone() const { return m_DoneFirstSharedUpdateAttempt != 0; }
    void SetFirstSharedUpdateAttemptDone(bool on) { m_DoneFirstSharedUpdateAttempt = on ? 1 : 0; }

    // The one way a menu session ends: the session objects go, the shown pages close (their exit
    // actions run) and the windows are asked to close at the desktop's next tick. An exit action
    // that ends the session again while this runs changes nothing.
    void EndMenuSession();

    // Objects the shown menus make at run time (the catalogue's show-game and web actions): owned
    // here, deleted together when the session ends; they outlive omdll_ShutDown.
    void AddSessionObject(CObject* object);
    bool HoldsSessionObject(const CObject* object) const;
    uint32_t GetSessionObjectCount() const { return static_cast<uint32_t>(m_SessionObjects.size()); }
    // Deletes them in the order they were added; no control of the shown form keeps one wired.
    void DeleteSessionObjects();

    // omdll_ShutDown: not initialised, not set up, not in a menu, no rectangles asked. The usage flags stay:
    // the warnings they feed are about the whole run.
    void ResetAtShutDown();

private:
    double m_PreviousFrameCounter = 0.0;
    int32_t m_ApplicationID = -1;
    CRefString m_ApplicationName;
    float m_ApplicationPrice = 0.0f;
    int32_t m_ChannelID = 0;
    int32_t m_DefaultChannelID = 0;
    uint8_t m_DebugBuild = 1;
    int32_t m_DebugMode = 0;
    int32_t m_LibVersion = 0;
    uint8_t m_Initialised = 0;
    uint8_t m_InMenu = 0;
    uint8_t m_RectanglesAsked = 0;
    uint8_t m_MinimalDrawUsed = 0;
    uint8_t m_FramesDrawn = 0;
    uint8_t m_ToldOfFailedUpdate = 0;
    uint8_t m_RectangleCountUsed = 0;
    uint8_t m_SessionEntered = 0;
    uint8_t m_Initialising = 0;
    uint8_t m_SessionActive = 0;
    uint8_t m_SetUp = 0;
    uint8_t m_EndingSession = 0;
    int32_t m_MenuWidth = 0;
    int32_t m_MenuHeight = 0;
    float m_Scale = 1.0f;
    int32_t m_OffsetY = 0;
    int32_t m_OffsetX = 0;
    uint16_t m_MenuType = 0;
    uint8_t m_FirstSetUpPending = 0;
    uint8_t m_MenuFramesLocated = 0;
    uint8_t m_AlwaysConnected = 0;
    uint8_t m_LastWebAccessSucceeded = 1;
    uint8_t m_UpdateRequired = 0;
    uint8_t m_DoneFirstSharedUpdateAttempt = 0;
    std::vector<std::unique_ptr<CObject>> m_SessionObjects;
};

// The one record, built on first use and destroyed at unload.
CKelvaneState& GetKelvaneState();
