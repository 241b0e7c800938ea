// The call frame shared by the exports.
#include "storefront/frontend/ApiCallFrame.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "storefront/core/os/ModulePath.h"
#include "storefront/core/os/OsMessageBox.h"
#include "storefront/frontend/CKelvaneState.h"

namespace {

constexpr int kTraceMode = 4;
const char* const kUsageCaption = "Error In Ombrisk API Usage";

// Only the pointer is kept, so the text must outlive every read of it.
const char* g_lastError = nullptr;

// The game's folder while an export runs in the library's folder.
std::string g_savedFolder;
bool g_folderSaved = false;

// Starts at 256 bytes and doubles while getcwd reports ERANGE; past 1 MiB it gives up, so the
// largest try is 2 MiB. The copy stops at the first NUL, dropping the padding.
bool CurrentFolder(std::string* out) {
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            out->assign(buffer.c_str());
            return true;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

void OutputDebugStringA(const char* text) {
    if (text) std::fputs(text, stderr);
}

bool IsTraceOn() { return GetKelvaneState().GetDebugMode() == kTraceMode; }

void TraceDLLCall(const char* text) {
    std::string line = "DLL call: ";
    line += text ? text : "";
    line += "\n";
    OutputDebugStringA(line.c_str());
}

void ReportAPIUsageError(bool ok, const char* message) {
    if (ok) return;
    std::string line = kUsageCaption;
    line += ": ";
    line += message ? message : "";
    line += "\n";
    OutputDebugStringA(line.c_str());
    // No debugger break: a game run without one would stop there.
    if (GetKelvaneState().GetDebugMode() != 0) ShowMessageBox(kUsageCaption, message ? message : "");
}

void ReportNotInitialised(const char* sdkName) {
    if (GetKelvaneState().IsInitialised()) return;
    // sdkName goes into a std::string, so it must not be null.
    std::string message = sdkName;
    message += ": Must call OM_Initialize before calling this function.";
    ReportAPIUsageError(false, message.c_str());
}

void DoPreAPICallCode() {
    if (g_folderSaved) {
        ReportAPIUsageError(false, "DoPreAPICallCode: Tried to overwrite stored working folder string.");
        return;
    }
    g_folderSaved = true;
    // Without the game's folder in hand there is no way back, so the call stays where it is.
    if (!CurrentFolder(&g_savedFolder)) {
        g_savedFolder.clear();
        return;
    }
    // The switch happens only once the game's folder is stored, so there is a path to return to.
    SetCurrentDirectoryToModuleFolder();
}

void DoPostAPICallCode() {
    // Cleared first, so the next export's DoPreAPICallCode is not taken for a nested call.
    g_folderSaved = false;
    // A failed return is not reported; the game's next file access shows it.
    if (!g_savedFolder.empty() && chdir(g_savedFolder.c_str()) != 0) return;
}

void SetLastErrorText(const char* text) { g_lastError = text; }

const char* GetLastErrorText() { return g_lastError; }

CApiCallFrame::CApiCallFrame(const char* exportName, Folder folder, const std::string* params)
    : m_Name(exportName), m_Folder(folder), m_Params(params ? *params : std::string()) {
    // Traced before the folder switch; the parameters follow " : " only when they were given.
    if (IsTraceOn()) {
        std::string line = m_Name;
        if (params) {
            line += " : ";
            line += m_Params;
        }
        TraceDLLCall(line.c_str());
    }
    if (m_Folder == kSwitchFolder) DoPreAPICallCode();
}

CApiCallFrame::~CApiCallFrame() {
    // The folder comes back before the exit trace; IsTraceOn is asked again, so a debug mode
    // changed during the call decides whether the exit line appears.
    if (m_Folder == kSwitchFolder) DoPostAPICallCode();
    if (!IsTraceOn()) return;
    std::string line = m_Name;
    line += " - finished.";
    if (m_RepeatParams) {
        line += " Parameters were: ";
        line += m_Params;
    }
    TraceDLLCall(line.c_str());
}

std::string TraceParams(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // A va_list is spent by one vsnprintf, so the measuring pass uses a copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // A length of 0, or a negative one from a formatting error, gives an empty string.
    if (n > 0) {
        // One byte more for the NUL vsnprintf writes, trimmed afterwards: "%d" with 42 gives n 2,
        // a 3-byte buffer and "42".
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}
