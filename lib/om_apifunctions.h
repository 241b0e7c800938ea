// The game's side of the storefront library: binding it at run time and the OM_ wrappers through
// which every call into it passes. Process-wide state; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win32.h"

// The longest application name the binding keeps (including the terminating zero).
constexpr int MAX_APPLICATION_NAME_LENGTH = 1024;

// Binds the library from the executable's folder + "Ombrisk/" and initialises it. 0 when bound,
// 3 when the file would not load, 5 when an export is missing, else the library's own answer.
int16_t OM_Initialize(int32_t ApplicationID, const char* pApplicationName, int32_t ChannelID, float ApplicationPrice,
                      uint16_t DebugBuild);
// The link step alone (also used to bind again after an update).
int16_t LinkStorefrontDLL(int32_t ApplicationID, const char* pApplicationName, int32_t ChannelID,
                          float ApplicationPrice, uint16_t DebugBuild);
void OM_ShutDown();

int16_t OM_EnterMenuSession(uint16_t MenuType, int32_t MenuWidthInPixels, int32_t MenuHeightInPixels);
bool OM_IsTheMenuSessionComplete();
void OM_DrawNextFrameIntoBuffer(void* pDestinationBuffer, int32_t pitch, uint16_t BufferMode, uint16_t DrawType);
// The number of rectangles the last draw changed (0 without a bound library).
int32_t OM_GetNumberOfRectsToUpdate();
bool OM_HandleWindowsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OM_SetPalette(const uint8_t* pPaletteData);
int32_t OM_GetValueAsInt(const char* Name, int32_t DefaultValue);
// Called from each of the game's frames outside a visit with the display's size (the menu size a
// visit is entered with): the bound library prepares the first visit a few milliseconds at a time
// (see ombrisk_PrepareVisit) until it says it is done for that size, and again once the size
// changes; nothing without a bound library, during a visit or a swap, or from a library without
// the call. Answers true while the library has more of it to do (the game keeps its frames coming).
bool OM_PrepareAhead(int32_t displayWidth, int32_t displayHeight);

// The two messages the binding itself shows.
void CheckOMInitialized();
void ShowCorruptionMessage();

namespace ombinding {

// What the rest of the program (and tests) may read about the binding.
bool isBound();
bool isStarted();
bool isFailedUpdate();
bool isUpdatePending();
// An install's swap of libraries is under way (it takes several draws).
bool isSwapping();
// The text of the last binding failure, or null.
const char* lastError();
// Why the library file would not load (a damaged or missing file), or "" when it loaded.
const char* loadFailureDetail();
const std::string& libraryFolder();
// How many times the library was bound and started in this run (a start, and each update).
int bindCount();

// Tests run the binding against a folder of their own instead of the executable's.
void setExecutableFolderForTesting(const std::string& folder);
// Forgets every binding and wrapper state, freeing a bound library without calling into it.
void resetForTesting();

}  // namespace ombinding
