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

}  // namespace

CResourceList<CForm>& GetGuiFormsList() { return g_GuiForms; }

CForm* FindListForm(const CRefString& name) {
    CResourceList<CForm>& list = GetGuiFormsList();
    const int32_t index = list.FindIndexByName(name, -1);
    // An index outside the list (-1 included) stands for the first item.
    const uint32_t i = index < 0 || static_cast<uint32_t>(index) >= list.GetCount() ? 0u : static_cast<uint32_t>(index);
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
