// The frame around every export: the call trace, the switch to the library's folder and back,
// the usage reports and the last error text.
#pragma once

#include <string>

// The debugger output stands on standard error.
void OutputDebugStringA(const char* text);

// True when the session state asks for the call trace (debug mode 4).
bool IsTraceOn();
// Writes "DLL call: " + text + "\n" to the debugger output.
void TraceDLLCall(const char* text);

// Nothing when ok; otherwise a line on the debugger output and, in any debug mode, a message box.
// The caller always goes on with its work.
void ReportAPIUsageError(bool ok, const char* message);
// "<sdkName>: Must call OM_Initialize before calling this function." unless initialised.
void ReportNotInitialised(const char* sdkName);

// Saves the current folder and enters the library's folder; a nested call is reported and keeps
// the folder saved first.
void DoPreAPICallCode();
// Returns to the saved folder.
void DoPostAPICallCode();

// The last error: always one of the library's constant texts, or null.
void SetLastErrorText(const char* text);
const char* GetLastErrorText();

// One export call: traces on entry and exit and, for the exports that read or release data, runs
// the body inside the folder switch.
class CApiCallFrame {
public:
    enum Folder { kStayInGameFolder, kSwitchFolder };
    // params is the parameter text of the trace line; null for an export without parameters.
    CApiCallFrame(const char* exportName, Folder folder, const std::string* params = nullptr);
    ~CApiCallFrame();
    CApiCallFrame(const CApiCallFrame&) = delete;
    CApiCallFrame& operator=(const CApiCallFrame&) = delete;

    // The finished line repeats the parameters after "Parameters were: " (omdll_Initialize).
    void RepeatParametersWhenFinished() { m_RepeatParams = true; }

private:
    const char* m_Name;
    Folder m_Folder;
    std::string m_Params;
    bool m_RepeatParams = false;
};

// printf-style text for the trace parameters.
std::string TraceParams(const char* format, ...) __attribute__((format(printf, 1, 2)));
