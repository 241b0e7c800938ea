// The interface between the game and the storefront library: every exported function, its codes
// and constants. Both deliverables include this one header from this neutral folder, so a signature
// cannot drift apart and neither side reaches into the other's code.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

// The library builds with hidden visibility; only what carries this mark is exported.
#define OMBRISK_EXPORT extern "C" __attribute__((visibility("default")))

// The interface version the game is built against; the library refuses anything older.
constexpr int32_t OM_LIB_VERSION = 6;

// Result codes (16-bit signed).
constexpr int16_t OM_ERROR_CODE_NONE = 0;
constexpr int16_t OM_ERROR_CODE_DLL_NOT_FOUND = 3;
constexpr int16_t OM_ERROR_CODE_LINK_FAILED = 5;
constexpr int16_t OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL = 5;
constexpr int16_t OM_ERROR_CODE_DESTINATION_NOT_WRITABLE = 6;

// Menu types; the catalogue is the only menu.
constexpr uint16_t OM_MENU_TYPE_REFERRAL = 1;

// Pixel layouts of the game's buffer.
constexpr uint16_t OM_BUFFER_MODE_8BIT_PALETTE = 0;
constexpr uint16_t OM_BUFFER_MODE_16BIT_555 = 1;
constexpr uint16_t OM_BUFFER_MODE_16BIT_565 = 2;
constexpr uint16_t OM_BUFFER_MODE_24BIT = 3;
constexpr uint16_t OM_BUFFER_MODE_32BIT = 4;

// Draw types: full clears the menu rows and copies everything; minimal copies what changed.
constexpr uint16_t OM_DRAW_TYPE_FULL = 0;
constexpr uint16_t OM_DRAW_TYPE_MINIMAL = 1;

// The value name the binding asks omdll_GetValueAsString for before it takes the library away to
// install an update: "left,top,right,bottom" (right and bottom exclusive) of the way back to the
// game on the page in front, in the game's window pixels, or empty text when none is shown. A
// click there while the library is away ends the visit as Escape does.
constexpr const char* OM_VALUE_WAY_BACK_AREA = "Ombrisk Way Back Area";

// The palette that omdll_SetPalette takes: 256 RGB triples.
constexpr int OM_PALETTE_BYTES = 768;

OMBRISK_EXPORT const char* omdll_GetDLLVersionAsString();
OMBRISK_EXPORT int32_t omdll_GetDLLVersionAsInt();
OMBRISK_EXPORT int16_t omdll_Initialize(int32_t ApplicationID, const char* ApplicationName, int32_t ChannelID,
                                        float ApplicationPrice, uint16_t DebugBuild, int32_t LibVersion);
OMBRISK_EXPORT void omdll_ShutDown();
OMBRISK_EXPORT int16_t omdll_EnterMenuSession(uint16_t MenuType, int32_t MenuWidthInPixels,
                                              int32_t MenuHeightInPixels);
OMBRISK_EXPORT uint8_t omdll_IsTheMenuSessionComplete();
OMBRISK_EXPORT void omdll_DrawNextFrameIntoBuffer(void* pDestinationBuffer, int32_t pitch, uint16_t BufferMode,
                                                  uint16_t DrawType, uint8_t skipSharedUpdate,
                                                  uint8_t showLastUpdateFailed);
OMBRISK_EXPORT int32_t omdll_GetNumberOfRectsToUpdate();
OMBRISK_EXPORT RECT omdll_GetUpdateRect(int32_t Index);
OMBRISK_EXPORT uint8_t omdll_HandleWindowsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
OMBRISK_EXPORT void omdll_SetPalette(const uint8_t* pPaletteData);
OMBRISK_EXPORT const char* omdll_GetValueAsString(const char* Name, const char* DefaultValue);
OMBRISK_EXPORT int32_t omdll_GetValueAsInt(const char* Name, int32_t DefaultValue);
OMBRISK_EXPORT float omdll_GetValueAsFloat(const char* Name, float DefaultValue);
OMBRISK_EXPORT uint8_t omdll_IsASystemUpdateRequired();
OMBRISK_EXPORT const char* omdll_GetLastErrorInformation();

// Not one of the storefront's calls: a binding that loads the library from a file in memory (the
// checked bytes of the player's copy, sealed) names the file they came from, an absolute path,
// before any other call. The loader knows such a library only by a descriptor, and the library
// finds its folder and tells its own copy from the installed one by its file.
OMBRISK_EXPORT void ombrisk_SetLibraryFile(const char* path);
// Not one of the storefront's calls either: a share, of at most about the budget, of what a first
// visit to the catalogue would otherwise do on the player's click (its pictures compiled and
// loaded, its background scaled), taken from the game's frames outside a session, for a visit the
// game would enter with that menu size (its display's). Answers 1 while more is left, 0 once all is
// ready for that size; a later call with another size makes what depends on the size again. A
// library without it is bound as well.
OMBRISK_EXPORT uint8_t ombrisk_PrepareVisit(int32_t budgetMicroseconds, int32_t displayWidth, int32_t displayHeight);

// Pointer types the binding keeps, taken from the declarations above.
using PFN_omdll_GetDLLVersionAsString = decltype(&omdll_GetDLLVersionAsString);
using PFN_omdll_GetDLLVersionAsInt = decltype(&omdll_GetDLLVersionAsInt);
using PFN_omdll_Initialize = decltype(&omdll_Initialize);
using PFN_omdll_ShutDown = decltype(&omdll_ShutDown);
using PFN_omdll_EnterMenuSession = decltype(&omdll_EnterMenuSession);
using PFN_omdll_IsTheMenuSessionComplete = decltype(&omdll_IsTheMenuSessionComplete);
using PFN_omdll_DrawNextFrameIntoBuffer = decltype(&omdll_DrawNextFrameIntoBuffer);
using PFN_omdll_GetNumberOfRectsToUpdate = decltype(&omdll_GetNumberOfRectsToUpdate);
using PFN_omdll_GetUpdateRect = decltype(&omdll_GetUpdateRect);
using PFN_omdll_HandleWindowsMessage = decltype(&omdll_HandleWindowsMessage);
using PFN_omdll_SetPalette = decltype(&omdll_SetPalette);
using PFN_omdll_GetValueAsString = decltype(&omdll_GetValueAsString);
using PFN_omdll_GetValueAsInt = decltype(&omdll_GetValueAsInt);
using PFN_omdll_GetValueAsFloat = decltype(&omdll_GetValueAsFloat);
using PFN_omdll_IsASystemUpdateRequired = decltype(&omdll_IsASystemUpdateRequired);
using PFN_omdll_GetLastErrorInformation = decltype(&omdll_GetLastErrorInformation);
using PFN_ombrisk_SetLibraryFile = decltype(&ombrisk_SetLibraryFile);
using PFN_ombrisk_PrepareVisit = decltype(&ombrisk_PrepareVisit);
