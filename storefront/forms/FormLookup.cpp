// Form lookup: stand-alone form files under "Kelvane/" and the "GUI Forms" list.
#include "storefront/forms/FormLookup.h"

#include <cstring>
#include <memory>
#include <string>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/forms/CForm.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// A process-wide list, registered at library load, so that start-up's relocation reaches it before
// any form is asked for and shut-down's release frees its forms.
CResourceList<CForm> g_GuiForms("guiform.txt", "GUI Forms");

// The list form a copy was made ahead of, and that copy.
struct PreparedCopy {
    CForm* of = nullptr;
    std::unique_ptr<CForm> copy;
};
PreparedCopy g_PreparedCopy;

}  // namespace

CResourceList<CForm>& GetGuiFormsList() { return g_GuiForms; }

namespace {

// The list's item FindListForm gives for that name: an index outside the list (-1 included) stands
// for the first item.
uint32_t ListFormIndex(CResourceList<CForm>& list, const CRefString& name) {
    const int32_t index = list.FindIndexByName(name, -1);
    return index < 0 || static_cast<uint32_t>(index) >= list.GetCount() ? 0u : static_cast<uint32_t>(index);
}

}  // namespace

CForm* FindListForm(const CRefString& name) {
    CResourceList<CForm>& list = GetGuiFormsList();
    const uint32_t i = ListFormIndex(list, name);
    // Preparing an item runs its post-load step once, which gives the controls their current state.
    list.PrepareItem(i);
    return list.GetRecord(i);
}

CRefString FormFilePath(const CRefString& name) {
    CRefString path("Kelvane/");
    path += name;
    path += ".guiform.txt";
    return path;
}

bool IsFormFile(const char* path) {
    CFileBuf file;
    if (!file.Open(path, kFileRead | kFileVerbatim)) return false;
    CRefString line;
    while (file.ReadLine(line)) {
        line.TrimLeft();
        line.TrimRight();
        if (line.IsEmpty()) continue;
        const char* className = CForm::GetStaticClassInfo()->GetName();
        return line.CompareN(CRefString(className), static_cast<uint32_t>(std::strlen(className))) == 0;
    }
    return false;
}

CForm* ReadFormFile(const char* path) {
    if (!IsFormFile(path)) return nullptr;
    auto form = std::make_unique<CForm>();
    if (!form->LoadFromFile(path, CObjectFileStream::kWholeFile | kFileVerbatim)) return nullptr;
    form->PostLoadFixup();
    return form.release();
}

CForm* CopyForm(CForm* form) {
    if (!form) return nullptr;
    std::string text;
    form->RenderText(text, 0);
    CObjectFileStream stream;
    if (!stream.Attach(text, CObjectFileStream::kRead, true)) return nullptr;
    auto copy = std::make_unique<CForm>();
    if (!copy->ReadFromStream(stream)) return nullptr;
    copy->PostLoadFixup();
    return copy.release();
}

bool PrepareListFormCopy(const CRefString& name) {
    CResourceList<CForm>& list = GetGuiFormsList();
    if (list.GetCount() == 0 || list.IsItemLoaded(ListFormIndex(list, name))) return false;
    CForm* form = FindListForm(name);
    g_PreparedCopy.copy.reset(CopyForm(form));
    g_PreparedCopy.of = g_PreparedCopy.copy ? form : nullptr;
    return true;
}

CForm* TakeListFormCopy(CForm* form) {
    if (form != nullptr && form == g_PreparedCopy.of) {
        g_PreparedCopy.of = nullptr;
        return g_PreparedCopy.copy.release();
    }
    return CopyForm(form);
}

void DropPreparedListFormCopy() { g_PreparedCopy = PreparedCopy{}; }

bool HasPreparedListFormCopy() { return g_PreparedCopy.copy != nullptr; }
