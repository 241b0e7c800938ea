// Fatal data errors and the current object file name.
#include "storefront/object/ObjectFatal.h"

#include <cstdio>
#include <cstdlib>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/os/OsMessageBox.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Shared with the named lists, whose not-found reports name the file that referred to the item.
CRefString& CurrentFile() { return CNamedList::CurrentObjectFileName(); }

// Null means no hook, so FatalObjectError shows the message box and ends the process.
ObjectFatalHook s_fatalHook = nullptr;

}  // namespace

ObjectFatalHook SetObjectFatalHook(ObjectFatalHook hook) {
    const ObjectFatalHook previous = s_fatalHook;
    s_fatalHook = hook;
    return previous;
}

// With a hook set, only the hook sees the texts and control comes back to the caller, which must
// then fail its read, as CountFitsFile does by answering false. Without a hook, open output
// streams are flushed before the exit so buffered writes reach their files.
void FatalObjectError(const char* caption, const char* text) {
    if (s_fatalHook) {
        s_fatalHook(caption, text);
        return;
    }
    ShowMessageBox(caption, text);
    std::fflush(nullptr);
    std::exit(-1);
}

// Example: with 100 bytes left, a count of 50 passes and 51 is fatal; zero and negative counts
// always pass this check.
bool CountFitsFile(int32_t count, const CObjectFileStream& file, const char* what) {
    constexpr uint32_t kLeastElementBytes = 2;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow for a huge
    // count.
    if (count <= 0 || static_cast<uint32_t>(count) <= file.BytesLeft() / kLeastElementBytes) return true;
    CRefString text;
    text.Format("The array \"%s\" announces %d elements; the %u bytes left of its file cannot hold them. Last "
                "file opened = \"%s\"",
                what ? what : "", static_cast<int>(count), static_cast<unsigned>(file.BytesLeft()),
                GetCurrentObjectFile().c_str());
    FatalObjectError("Invalid array count", text.c_str());
    return false;
}

const CRefString& GetCurrentObjectFile() { return CurrentFile(); }

void SetCurrentObjectFile(const CRefString& path) { CurrentFile() = path; }

// The old name is copied before the new one is stored, so the destructor can put it back.
CCurrentObjectFileScope::CCurrentObjectFileScope(const CRefString& path) : m_previous(CurrentFile()) {
    CurrentFile() = path;
}

CCurrentObjectFileScope::~CCurrentObjectFileScope() { CurrentFile() = m_previous; }
