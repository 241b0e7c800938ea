// The object model's fatal data errors and the process-wide name of the object file being read.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CObjectFileStream;

// Shows the message box and ends the process with exit code -1; data errors in shipped files are
// not recoverable. Only when a hook is set (the fuzzing harness sets one) does it hand the texts to
// the hook and return, and the caller then fails the read.
void FatalObjectError(const char* caption, const char* text);
using ObjectFatalHook = void (*)(const char* caption, const char* text);
// Answers the hook it replaces, so that a reader of outside data can catch the errors for one read
// and put the previous hook back.
ObjectFatalHook SetObjectFatalHook(ObjectFatalHook hook);

// An array's announced element count against the text left after it: every element takes a line
// of at least one character and its line end, so a count above half the bytes left cannot be
// true, whatever the elements are. Such a count is damaged data and fatal, as a wrong class name
// is; taken as it stands it would make (or walk) up to millions of empty elements and the reader
// would seem to hang. True when the count can be true. `what` names the array in the message.
bool CountFitsFile(int32_t count, const CObjectFileStream& file, const char* what);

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
