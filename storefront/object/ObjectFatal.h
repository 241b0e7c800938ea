// The object model's fatal data errors and the process-wide name of the object file being read.
#pragma once

#include "storefront/core/text/CRefString.h"

// Shows the message box and ends the process with exit code -1; data errors in shipped files are
// not recoverable. Only when a hook is set (the fuzzing harness sets one) does it hand the texts to
// the hook and return, and the caller then fails the read.
void FatalObjectError(const char* caption, const char* text);
using ObjectFatalHook = void (*)(const char* caption, const char* text);
void SetObjectFatalHook(ObjectFatalHook hook);

// The file whose text the object reader is working through; every fatal parse message quotes it.
// Starts as "Program.EXE".
const CRefString& GetCurrentObjectFile();
void SetCurrentObjectFile(const CRefString& path);

// Sets the current object file for one scope and restores the previous name afterwards, so that
// nested reads report the innermost file.
class CCurrentObjectFileScope {
public:
    explicit CCurrentObjectFileScope(const CRefString& path);
    ~CCurrentObjectFileScope();
    CCurrentObjectFileScope(const CCurrentObjectFileScope&) = delete;
    CCurrentObjectFileScope& operator=(const CCurrentObjectFileScope&) = delete;

private:
    CRefString m_previous;
};
