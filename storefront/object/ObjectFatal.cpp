// Fatal data errors and the current object file name.
#include "storefront/object/ObjectFatal.h"

#include <cstdio>
#include <cstdlib>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/os/OsMessageBox.h"

namespace {

// Shared with the named lists, whose not-found reports name the file that referred to the item.
CRefString& CurrentFile() { return CNamedList::CurrentObjectFileName(); }

ObjectFatalHook s_fatalHook = nullptr;

}  // namespace

void SetObjectFatalHook(ObjectFatalHook hook) { s_fatalHook = hook; }

void FatalObjectError(const char* caption, const char* text) {
    if (s_fatalHook) {
        s_fatalHook(caption, text);
        return;
    }
    ShowMessageBox(caption, text);
    std::fflush(nullptr);
    std::exit(-1);
}

const CRefString& GetCurrentObjectFile() { return CurrentFile(); }

void SetCurrentObjectFile(const CRefString& path) { CurrentFile() = path; }

CCurrentObjectFileScope::CCurrentObjectFileScope(const CRefString& path) : m_previous(CurrentFile()) {
    CurrentFile() = path;
}

CCurrentObjectFileScope::~CCurrentObjectFileScope() { CurrentFile() = m_previous; }
