// The exports of the menu session, its drawing and its messages, and the last error text.
#include <cinttypes>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "storefront/frontend/ApiCallFrame.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/GameBufferFrame.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/toolkit/input/CMouseState.h"

namespace {

std::string PointerText(const void* p) {
    return TraceParams("0x%.8" PRIxPTR, reinterpret_cast<uintptr_t>(p));
}

}  // namespace

OMBRISK_EXPORT int16_t omdll_EnterMenuSession(uint16_t MenuType, int32_t MenuWidthInPixels,
                                              int32_t MenuHeightInPixels) {
    const std::string params = TraceParams("%d, %d, %d", MenuType, MenuWidthInPixels, MenuHeightInPixels);
    CApiCallFrame frame("omdll_EnterMenuSession", CApiCallFrame::kSwitchFolder, &params);
    SetLastErrorText(nullptr);
    ReportAPIUsageError(MenuType == OM_MENU_TYPE_REFERRAL, "OM_EnterMenuSession: Invalid 'MenuType' parameter.");
    // No screen is larger than this: a menu laid out for 100,000 pixels scales its fonts a hundredfold
    // and takes minutes to build.
    constexpr int32_t kMaxMenuSide = 8192;
    const bool widthFits = MenuWidthInPixels > 0 && MenuWidthInPixels <= kMaxMenuSide;
    const bool heightFits = MenuHeightInPixels > 0 && MenuHeightInPixels <= kMaxMenuSide;
    ReportAPIUsageError(widthFits, "OM_EnterMenuSession: Invalid 'MenuWidthInPixels' parameter.");
    ReportAPIUsageError(heightFits, "OM_EnterMenuSession: Invalid 'MenuHeightInPixels' parameter.");
    ReportNotInitialised("OM_EnterMenuSession");
    // No menu can be laid out in an empty or impossible area: nothing is built and the game is told so.
    if (!widthFits || !heightFits) return OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL;
    // Without a successful omdll_Initialize the library's folder, packs and lists were never set
    // up, and building a menu over nothing would stop the game on its first missing resource.
    if (!GetKelvaneState().IsSetUp()) {
        if (GetKelvaneState().IsInitialised())
            ReportAPIUsageError(false, "OM_EnterMenuSession: OM_Initialize did not succeed, so no menu can be shown.");
        return OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL;
    }
    StartMenuSession(MenuType, MenuWidthInPixels, MenuHeightInPixels);
    return OM_ERROR_CODE_NONE;
}

OMBRISK_EXPORT uint8_t omdll_IsTheMenuSessionComplete() {
    CApiCallFrame frame("omdll_IsTheMenuSessionComplete", CApiCallFrame::kStayInGameFolder);
    CKelvaneState& s = GetKelvaneState();
    ReportNotInitialised("OM_IsTheMenuSessionComplete");
    if (s.IsSessionActive()) return 0;
    CMouseState& mouse = CMouseState::Instance();
    mouse.UseSystemCursor();
    mouse.SetCursorVisible(false);
    // The system cursor is shown again also when the toolkit thought it shown already.
    mouse.RefreshSystemCursor();
    s.SetInMenu(false);
    return 1;
}

OMBRISK_EXPORT void omdll_DrawNextFrameIntoBuffer(void* pDestinationBuffer, int32_t pitch, uint16_t BufferMode,
                                                  uint16_t DrawType, uint8_t skipSharedUpdate,
                                                  uint8_t showLastUpdateFailed) {
    const std::string params = PointerText(pDestinationBuffer) +
                               TraceParams(", %d, %d, %d, %d, %d", pitch, BufferMode, DrawType, skipSharedUpdate,
                                           showLastUpdateFailed);
    CApiCallFrame frame("omdll_DrawNextFrameIntoBuffer", CApiCallFrame::kSwitchFolder, &params);
    CKelvaneState& s = GetKelvaneState();
    ReportAPIUsageError(pDestinationBuffer != nullptr,
                        "OM_DrawNextFrameIntoBuffer: Invalid 'pDestinationBuffer' parameter.");
    ReportAPIUsageError(BufferMode <= OM_BUFFER_MODE_32BIT,
                        "OM_DrawNextFrameIntoBuffer: Invalid 'BufferMode' parameter.");
    ReportAPIUsageError(DrawType <= OM_DRAW_TYPE_MINIMAL, "OM_DrawNextFrameIntoBuffer: Invalid 'DrawType' parameter.");
    ReportNotInitialised("OM_DrawNextFrameIntoBuffer");
    ReportAPIUsageError(s.IsInMenu(),
                        "OM_DrawNextFrameIntoBuffer: Must call OM_EnterMenuSession before calling this function.");
    s.SetRectanglesAsked(false);
    if (DrawType == OM_DRAW_TYPE_MINIMAL) s.NoteMinimalDraw();
    s.NoteFrameDrawn();
    if (showLastUpdateFailed) s.NoteToldOfFailedUpdate();
    DrawMenuFrame(pDestinationBuffer, pitch, BufferMode, DrawType, skipSharedUpdate != 0, showLastUpdateFailed != 0);
}

OMBRISK_EXPORT int32_t omdll_GetNumberOfRectsToUpdate() {
    CApiCallFrame frame("omdll_GetNumberOfRectsToUpdate", CApiCallFrame::kStayInGameFolder);
    CKelvaneState& s = GetKelvaneState();
    ReportNotInitialised("OM_GetNumberOfRectsToUpdate");
    s.SetRectanglesAsked(true);
    s.NoteRectangleCount();
    const std::vector<RECT>* list = MenuSurface::Instance().GetUpdateRects();
    if (!s.IsSessionActive() || list == nullptr) return 0;
    return static_cast<int32_t>(list->size());
}

OMBRISK_EXPORT RECT omdll_GetUpdateRect(int32_t Index) {
    const std::string params = TraceParams("%d", Index);
    CApiCallFrame frame("omdll_GetUpdateRect", CApiCallFrame::kStayInGameFolder, &params);
    CKelvaneState& s = GetKelvaneState();
    const std::vector<RECT>* list = MenuSurface::Instance().GetUpdateRects();
    const uint32_t count = list != nullptr ? static_cast<uint32_t>(list->size()) : 0;
    ReportAPIUsageError(static_cast<uint32_t>(Index) < count, "OM_GetUpdateRect: Invalid 'Index' parameter.");
    ReportNotInitialised("OM_GetUpdateRect");
    ReportAPIUsageError(s.WereRectanglesAsked(),
                        "OM_GetUpdateRect: Must call OM_GetNumberOfRectsToUpdate before calling this function.");
    // Past the list's end the answer is the same as without a session, never a read outside the list.
    if (!s.IsSessionActive() || static_cast<uint32_t>(Index) >= count) return RECT{0, 0, 1, 1};
    return (*list)[static_cast<uint32_t>(Index)];
}

OMBRISK_EXPORT uint8_t omdll_HandleWindowsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::string params = PointerText(window) + ", " + TraceParams("%d, ", static_cast<int>(message)) +
                               PointerText(reinterpret_cast<const void*>(wParam)) + ", " +
                               PointerText(reinterpret_cast<const void*>(lParam));
    CApiCallFrame frame("omdll_HandleWindowsMessage", CApiCallFrame::kStayInGameFolder, &params);
    CKelvaneState& s = GetKelvaneState();
    // Message boxes shown while initialising pump the game's messages; those are ignored silently.
    if (s.IsInitialising()) return 0;
    ReportNotInitialised("OM_HandleWindowsMessage");
    return HandleMenuWindowMessage(window, message, wParam, lParam) ? 1 : 0;
}

OMBRISK_EXPORT void omdll_SetPalette(const uint8_t* pPaletteData) {
    const std::string params = PointerText(pPaletteData);
    CApiCallFrame frame("omdll_SetPalette", CApiCallFrame::kSwitchFolder, &params);
    ReportAPIUsageError(pPaletteData != nullptr, "OM_SetPalette: Invalid 'pPaletteData' parameter.");
    ReportNotInitialised("OM_SetPalette");
    // Without colours there is nothing to build the map from.
    if (!pPaletteData) return;
    BuildGamePaletteMap(pPaletteData);
}

OMBRISK_EXPORT const char* omdll_GetLastErrorInformation() {
    CApiCallFrame frame("omdll_GetLastErrorInformation", CApiCallFrame::kStayInGameFolder);
    ReportNotInitialised("OM_GetLastErrorInformation");
    const char* text = GetLastErrorText();
    return text ? text : "Extended error information is not available for the last error.";
}
