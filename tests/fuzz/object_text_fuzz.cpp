// libFuzzer target for the object text reader: any bytes are read as an object file, and a read
// object renders and reads back without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ClassDeclare.h"
#include "storefront/object/ObjectFatal.h"
#include "platform/MessageBox.h"

namespace {

class CFuzzRecord : public CObject {
    OM_DECLARE_CLASS(CFuzzRecord)
public:
    CFuzzRecord() { InitPropertyDefaults(); }
    ~CFuzzRecord() override { DestroyProperties(); }
    static void Declare(CClassInfo* info) {
        auto* id = new CNamedIntProperty("Id", OM_FIELD(CFuzzRecord, m_Id), 0, 1, 0, nullptr, 0, 0);
        id->AddName(1, "One");
        info->AddProperty(id);
        info->AddProperty(new CIntProperty("Width", OM_FIELD(CFuzzRecord, m_Width), 0, 1, 64, nullptr, 0, 99999));
        info->AddProperty(new CFloatProperty("Scale", OM_FIELD(CFuzzRecord, m_Scale), 0, 1, 1.0f, nullptr, 0, 10, 1));
        info->AddProperty(new CBoolProperty("On", OM_FIELD(CFuzzRecord, m_On), 0, 1, 1, nullptr));
        info->AddProperty(new CFlagBitProperty("Bits", OM_FIELD(CFuzzRecord, m_Bits), 0, 6, 1, 0, nullptr));
        info->AddProperty(new CPointProperty("At", OM_FIELD(CFuzzRecord, m_At), 0, 1, 0, 0, nullptr));
        info->AddProperty(new CStringProperty("Text", OM_FIELD(CFuzzRecord, m_Text), 0, 1, "", nullptr));
        info->AddProperty(new CCharPointerProperty("Name", OM_FIELD(CFuzzRecord, m_Name), 0, 1, nullptr, nullptr));
    }

    int32_t m_Id = 0;
    int32_t m_Width = 0;
    float m_Scale = 0;
    uint8_t m_On = 0;
    uint32_t m_Bits = 0;
    int32_t m_At[2] = {0, 0};
    CRefString m_Text;
    char* m_Name = nullptr;
};
OM_IMPLEMENT_CLASS(CFuzzRecord, CObject, 1.0f, &CFuzzRecord::Declare)

void IgnoreFatal(const char*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetObjectFatalHook(&IgnoreFatal);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Both with and without identity, as the reader accepts identity lines either way.
    for (bool idsOff : {true, false}) {
        CObjectFileStream stream;
        stream.Attach(bytes, CObjectFileStream::kRead, idsOff);
        CFuzzRecord record;
        if (!record.ReadFromStream(stream)) continue;
        std::string text;
        record.RenderText(text, 0);
        CObjectFileStream again;
        again.Attach(text, CObjectFileStream::kRead, true);
        CFuzzRecord copy;
        if (!copy.ReadFromStream(again)) __builtin_trap();
    }
    return 0;
}

// The harness has no window and no platform backend: message boxes go nowhere (the object model's
// fatal data errors reach the hook above instead).
void ShowMessageBox(const char*, const char*) {}
int MessageBoxA(HWND, const char*, const char*, UINT) { return 1; }
