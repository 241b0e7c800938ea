// The library's exported functions: the call frame (folder switch, usage reports), the session
// bookkeeping, the result codes and the version texts. Until the catalogue can be built, a menu
// session has nothing to show and is complete at once.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/OmbriskApi.h"
#include "platform/MessageBox.h"

namespace {

constexpr int32_t kBuildNumber = 3;
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

// The session-state fields the exports read and write.
struct ExportState {
    int32_t applicationId = -1;
    std::string applicationName;
    float applicationPrice = 0.0f;
    int32_t channelId = 0;
    int32_t defaultChannelId = 0;
    bool debugBuild = true;
    int32_t debugMode = 0;
    int32_t libVersion = 0;
    bool initialised = false;
    bool inMenu = false;
    bool rectanglesAsked = false;
    bool minimalDrawUsed = false;
    bool rectangleCountUsed = false;
    bool sessionEntered = false;
    bool initialising = false;
    bool sessionActive = false;
    int32_t menuWidth = 0;
    int32_t menuHeight = 0;
    float scale = 1.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint16_t menuType = 0;
    bool firstSetUpPending = false;
    bool updateRequired = false;
    std::string modulePath;
};

ExportState& kelvane() {
    static ExportState s;
    return s;
}

const char* g_lastError = nullptr;
char* g_valueText = nullptr;
std::string g_versionText;

// The current folder of the game, kept while an export runs in the library's folder.
std::string g_savedFolder;
bool g_folderSaved = false;

void debugOutput(const std::string& line) { std::fputs(line.c_str(), stderr); }

void ReportAPIUsageError(bool ok, const char* message) {
    if (ok) return;
    debugOutput(std::string("Error In Ombrisk API Usage") + ": " + message + "\n");
    if (kelvane().debugMode != 0) MessageBoxA(nullptr, message, "Error In Ombrisk API Usage", MB_OK);
}

// The path of this library file, found from one of its own functions.
std::string moduleFileName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&omdll_Initialize), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string moduleFolder() {
    std::string path = kelvane().modulePath.empty() ? moduleFileName() : kelvane().modulePath;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

void DoPreAPICallCode() {
    if (g_folderSaved) {
        ReportAPIUsageError(false, "DoPreAPICallCode: Tried to overwrite stored working folder string.");
        return;
    }
    g_folderSaved = true;
    char buf[4096];
    g_savedFolder = getcwd(buf, sizeof buf) ? buf : "";
    if (chdir(moduleFolder().c_str()) != 0) {
        // The library's relative paths then resolve against the game's folder; nothing better exists.
    }
}

void DoPostAPICallCode() {
    g_folderSaved = false;
    if (!g_savedFolder.empty() && chdir(g_savedFolder.c_str()) != 0) {
        // A failed return to the game's folder is not reported.
    }
}

// Runs an export in the library's folder and puts the game's folder back afterwards.
struct FolderFrame {
    FolderFrame() { DoPreAPICallCode(); }
    ~FolderFrame() { DoPostAPICallCode(); }
};

void reportNotInitialised(const char* sdkName) {
    std::string message = std::string(sdkName) + ": Must call OM_Initialize before calling this function.";
    ReportAPIUsageError(kelvane().initialised, message.c_str());
}

}  // namespace

OMBRISK_EXPORT const char* omdll_GetDLLVersionAsString() {
    char number[64];
    std::snprintf(number, sizeof number, "%s %s %d", "1.0", "Build", kBuildNumber);
    char line[128];
    std::snprintf(line, sizeof line, "%s %s %s", "Quenlow Kelvane DLL", "Version", number);
    g_versionText = line;
    return g_versionText.c_str();
}

OMBRISK_EXPORT int32_t omdll_GetDLLVersionAsInt() { return kBuildNumber; }

OMBRISK_EXPORT int16_t omdll_Initialize(int32_t ApplicationID, const char* ApplicationName, int32_t ChannelID,
                                        float ApplicationPrice, uint16_t DebugBuild, int32_t LibVersion) {
    FolderFrame frame;
    ExportState& s = kelvane();
    g_lastError = nullptr;
    s.initialising = true;
    s.libVersion = LibVersion;
    if (LibVersion < OM_LIB_VERSION) {
        static const char* const kOldLib =
            "Your application is using an old version of the Ombrisk.lib file. Please contact Quenlow to obtain "
            "the latest version of the SDK.";
        MessageBoxA(nullptr, kOldLib, "Bad Lib Version", MB_OK);
        g_lastError = kOldLib;
        s.initialising = false;
        return OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL;
    }
    s.debugBuild = DebugBuild != 0;
    s.debugMode = s.debugBuild ? 1 : 0;
    ReportAPIUsageError(ApplicationName != nullptr,
                        "OM_Initialize: 'ApplicationName' parameter must contain the application name.");
    s.initialised = true;
    std::string path = moduleFileName();
    if (path.empty()) {
        s.initialising = false;
        g_lastError = "An internal call to GetModuleFileName failed.";
        return OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL;
    }
    s.modulePath = path;
    if (chdir(moduleFolder().c_str()) != 0) {
        // The writability test below reports the folder's trouble.
    }
    s.firstSetUpPending = true;
    s.applicationId = ApplicationID;
    s.applicationName = ApplicationName ? ApplicationName : "";
    s.applicationPrice = ApplicationPrice;
    s.defaultChannelId = ChannelID;
    s.channelId = ChannelID;
    std::string testFile = moduleFolder() + "TestDestinationReadibility.txt";
    FILE* f = std::fopen(testFile.c_str(), "wb");
    if (!f) {
        s.initialising = false;
        g_lastError =
            "A test to see if we could write a file the the 'Ombrisk' folder failed. Maybe the application is "
            "being run from a CD or some other read only media.";
        return OM_ERROR_CODE_DESTINATION_NOT_WRITABLE;
    }
    std::fclose(f);
    std::remove(testFile.c_str());
    s.initialising = false;
    return OM_ERROR_CODE_NONE;
}

OMBRISK_EXPORT void omdll_ShutDown() {
    FolderFrame frame;
    ExportState& s = kelvane();
    reportNotInitialised("OM_ShutDown");
    if (s.sessionEntered) {
        ReportAPIUsageError(s.rectangleCountUsed,
                            "OM_ShutDown: We detected that OM_GetNumberOfRectsToUpdate was never called. We "
                            "recommended that the update rect system is used to ensure fast GUI response.");
        if (!s.updateRequired)
            ReportAPIUsageError(s.minimalDrawUsed,
                                "OM_ShutDown: We detected that OM_DrawNextFrameIntoBuffer was never called with "
                                "'DrawType' set to 'OM_DRAW_TYPE_MINIMAL'. We recommended that the update rect "
                                "system is used to ensure fast GUI response.");
    }
    s.initialised = false;
    s.inMenu = false;
    s.rectanglesAsked = false;
    std::free(g_valueText);
    g_valueText = nullptr;
}

OMBRISK_EXPORT int16_t omdll_EnterMenuSession(uint16_t MenuType, int32_t MenuWidthInPixels,
                                              int32_t MenuHeightInPixels) {
    FolderFrame frame;
    ExportState& s = kelvane();
    g_lastError = nullptr;
    ReportAPIUsageError(MenuType == OM_MENU_TYPE_REFERRAL, "OM_EnterMenuSession: Invalid 'MenuType' parameter.");
    ReportAPIUsageError(MenuWidthInPixels > 0, "OM_EnterMenuSession: Invalid 'MenuWidthInPixels' parameter.");
    ReportAPIUsageError(MenuHeightInPixels > 0, "OM_EnterMenuSession: Invalid 'MenuHeightInPixels' parameter.");
    reportNotInitialised("OM_EnterMenuSession");
    s.inMenu = true;
    s.sessionEntered = true;
    s.firstSetUpPending = false;
    s.menuType = MenuType;
    // The menus are laid out for 1024 x 768: as wide as a tall area, as high as a wide one, centred.
    // A size of 0 or below was reported above and leaves the previous geometry.
    if (MenuWidthInPixels > 0 && MenuHeightInPixels > 0 &&
        (MenuWidthInPixels != s.menuWidth || MenuHeightInPixels != s.menuHeight)) {
        s.menuWidth = MenuWidthInPixels;
        s.menuHeight = MenuHeightInPixels;
        s.offsetX = 0;
        s.offsetY = 0;
        float aspect = static_cast<float>(MenuWidthInPixels) / static_cast<float>(MenuHeightInPixels);
        bool tall = aspect < 1.3333334f;
        s.scale = tall ? static_cast<float>(MenuWidthInPixels) * 0.0009765625f
                       : static_cast<float>(MenuHeightInPixels) * 0.0013020834f;
        int32_t scaledWidth = static_cast<int32_t>(kDesignWidth * s.scale);
        int32_t scaledHeight = static_cast<int32_t>(kDesignHeight * s.scale);
        if (tall)
            s.offsetY = (MenuHeightInPixels - scaledHeight) / 2;
        else
            s.offsetX = (MenuWidthInPixels - scaledWidth) / 2;
    }
    // No catalogue can be built yet, so the session has nothing to show and is not kept active.
    s.sessionActive = false;
    return OM_ERROR_CODE_NONE;
}

OMBRISK_EXPORT uint8_t omdll_IsTheMenuSessionComplete() {
    ExportState& s = kelvane();
    reportNotInitialised("OM_IsTheMenuSessionComplete");
    if (s.sessionActive) return 0;
    s.inMenu = false;
    return 1;
}

OMBRISK_EXPORT void omdll_DrawNextFrameIntoBuffer(void* pDestinationBuffer, int32_t pitch, uint16_t BufferMode,
                                                  uint16_t DrawType, uint8_t skipSharedUpdate,
                                                  uint8_t showLastUpdateFailed) {
    FolderFrame frame;
    ExportState& s = kelvane();
    ReportAPIUsageError(pDestinationBuffer != nullptr,
                        "OM_DrawNextFrameIntoBuffer: Invalid 'pDestinationBuffer' parameter.");
    ReportAPIUsageError(BufferMode <= OM_BUFFER_MODE_32BIT, "OM_DrawNextFrameIntoBuffer: Invalid 'BufferMode' parameter.");
    ReportAPIUsageError(DrawType <= OM_DRAW_TYPE_MINIMAL, "OM_DrawNextFrameIntoBuffer: Invalid 'DrawType' parameter.");
    reportNotInitialised("OM_DrawNextFrameIntoBuffer");
    ReportAPIUsageError(s.inMenu, "OM_DrawNextFrameIntoBuffer: Must call OM_EnterMenuSession before calling this function.");
    s.rectanglesAsked = false;
    if (DrawType == OM_DRAW_TYPE_MINIMAL) s.minimalDrawUsed = true;
    if (!s.sessionActive) return;
}

OMBRISK_EXPORT int32_t omdll_GetNumberOfRectsToUpdate() {
    ExportState& s = kelvane();
    reportNotInitialised("OM_GetNumberOfRectsToUpdate");
    s.rectanglesAsked = true;
    s.rectangleCountUsed = true;
    // Without an active session there is no update list.
    return 0;
}

OMBRISK_EXPORT RECT omdll_GetUpdateRect(int32_t Index) {
    ExportState& s = kelvane();
    // Without an active session the update list is empty, so every index is out of range.
    uint32_t count = 0;
    ReportAPIUsageError(static_cast<uint32_t>(Index) < count, "OM_GetUpdateRect: Invalid 'Index' parameter.");
    reportNotInitialised("OM_GetUpdateRect");
    ReportAPIUsageError(s.rectanglesAsked,
                        "OM_GetUpdateRect: Must call OM_GetNumberOfRectsToUpdate before calling this function.");
    return RECT{0, 0, 1, 1};
}

OMBRISK_EXPORT uint8_t omdll_HandleWindowsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ExportState& s = kelvane();
    // Message boxes shown while initialising pump the game's messages; those are ignored silently.
    if (s.initialising) return 0;
    reportNotInitialised("OM_HandleWindowsMessage");
    if (!s.sessionActive) return 0;
    return 0;
}

OMBRISK_EXPORT void omdll_SetPalette(const uint8_t* pPaletteData) {
    FolderFrame frame;
    ReportAPIUsageError(pPaletteData != nullptr, "OM_SetPalette: Invalid 'pPaletteData' parameter.");
    reportNotInitialised("OM_SetPalette");
    // Only 8-bit buffers use the palette, and no frame is drawn yet.
}

OMBRISK_EXPORT const char* omdll_GetValueAsString(const char* Name, const char* DefaultValue) {
    FolderFrame frame;
    ReportAPIUsageError(Name != nullptr, "OM_GetValueAsString: Invalid 'Name' parameter.");
    ReportAPIUsageError(DefaultValue != nullptr, "OM_GetValueAsString: Invalid 'DefaultValue' parameter.");
    reportNotInitialised("OM_GetValueAsString");
    // No name-value lists are read yet: every name answers its default.
    const char* text = DefaultValue ? DefaultValue : "";
    // The default may be the previous answer itself, so it is copied before that is freed.
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return "";
    std::memcpy(copy, text, length + 1);
    std::free(g_valueText);
    g_valueText = copy;
    return g_valueText;
}

OMBRISK_EXPORT int32_t omdll_GetValueAsInt(const char* Name, int32_t DefaultValue) {
    FolderFrame frame;
    ReportAPIUsageError(Name != nullptr, "OM_GetValueAsInt: Invalid 'Name' parameter.");
    ReportAPIUsageError(DefaultValue != 0, "OM_GetValueAsInt: Invalid 'DefaultValue' parameter.");
    reportNotInitialised("OM_GetValueAsInt");
    return DefaultValue;
}

OMBRISK_EXPORT float omdll_GetValueAsFloat(const char* Name, float DefaultValue) {
    FolderFrame frame;
    ReportAPIUsageError(Name != nullptr, "OM_GetValueAsFloat: Invalid 'Name' parameter.");
    ReportAPIUsageError(DefaultValue != 0.0f, "OM_GetValueAsFloat: Invalid 'DefaultValue' parameter.");
    reportNotInitialised("OM_GetValueAsFloat");
    return DefaultValue;
}

OMBRISK_EXPORT uint8_t omdll_IsASystemUpdateRequired() { return kelvane().updateRequired ? 1 : 0; }

OMBRISK_EXPORT const char* omdll_GetLastErrorInformation() {
    reportNotInitialised("OM_GetLastErrorInformation");
    return g_lastError ? g_lastError : "Extended error information is not available for the last error.";
}
