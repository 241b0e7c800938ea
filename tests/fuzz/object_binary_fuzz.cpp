// libFuzzer target for the binary object reader: any bytes are read as a binary object, and a read
// object writes bytes that read back and write the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/MessageBox.h"
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ClassDeclare.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// Version 92.0: declared 1.0, ten own properties, under the root class.
class CFuzzBinary : public CObject {
    OM_DECLARE_CLASS(CFuzzBinary)
public:
    CFuzzBinary() { InitPropertyDefaults(); }
    ~CFuzzBinary() override { DestroyProperties(); }
    static void Declare(CClassInfo* info) {
        auto* id = new CNamedIntProperty("Id", OM_FIELD(CFuzzBinary, m_Id), 0, 1, 0, nullptr, 0, 0);
        id->AddName(1, "One");
        info->AddProperty(id);
        info->AddProperty(new CIntProperty("Width", OM_FIELD(CFuzzBinary, m_Width), 0, 1, 64, nullptr, 0, 99999));
        info->AddProperty(new CFloatProperty("Scale", OM_FIELD(CFuzzBinary, m_Scale), 0, 1, 1.0f, nullptr, 0, 10, 1));
        info->AddProperty(new CBoolProperty("On", OM_FIELD(CFuzzBinary, m_On), 0, 1, 1, nullptr));
        info->AddProperty(new CFlagBitProperty("Bits", OM_FIELD(CFuzzBinary, m_Bits), 0, 6, 1, 0, nullptr));
        info->AddProperty(new CPointProperty("At", OM_FIELD(CFuzzBinary, m_At), 0, 1, 0, 0, nullptr));
        info->AddProperty(new CStringProperty("Text", OM_FIELD(CFuzzBinary, m_Text), 0, 1, "", nullptr));
        info->AddProperty(new CCharPointerProperty("Name", OM_FIELD(CFuzzBinary, m_Name), 0, 1, nullptr, nullptr));
        info->AddProperty(new CArrayProperty(
            "Ids", OM_FIELD(CFuzzBinary, m_IdCount), 0, OM_FIELD(CFuzzBinary, m_IdCapacity), 0,
            OM_FIELD(CFuzzBinary, m_Ids), 0, OM_FIELD_OFFSET(CFuzzBinary, m_Ids), 16, 0, "m_Ids", false,
            new CIntProperty("Id", 0, 4, 0, 1, 0, nullptr, 0, 0), 1, nullptr));
        info->AddProperty(new CArrayProperty(
            "Lines", OM_FIELD(CFuzzBinary, m_LineCount), 0, 0, 0, 0, OM_FIELD(CFuzzBinary, m_Lines), 0,
            OM_FIELD_OFFSET(CFuzzBinary, m_Lines), 12, 0, "m_Lines", true,
            new CStringProperty("Line", 0, sizeof(CRefString), 0, 1, "", nullptr), 1, nullptr));
    }

    int32_t m_Id = 0;
    int32_t m_Width = 0;
    float m_Scale = 0;
    uint8_t m_On = 0;
    uint32_t m_Bits = 0;
    int32_t m_At[2] = {0, 0};
    CRefString m_Text;
    char* m_Name = nullptr;
    int32_t* m_Ids = nullptr;
    uint32_t m_IdCount = 0;
    uint32_t m_IdCapacity = 0;
    CRefString* m_Lines = nullptr;
    uint32_t m_LineCount = 0;
};
OM_IMPLEMENT_CLASS(CFuzzBinary, CObject, 1.0f, &CFuzzBinary::Declare)

void IgnoreFatal(const char*, const char*) {}

std::string Write(CFuzzBinary& record) {
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    record.WriteBinary(out);
    return out.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetObjectFatalHook(&IgnoreFatal);
    CObjectFileStream stream;
    stream.Attach(std::string(reinterpret_cast<const char*>(data), size), CObjectFileStream::kRead, true);
    CFuzzBinary record;
    if (!record.ReadBinary(stream)) return 0;
    const std::string bytes = Write(record);
    CObjectFileStream again;
    again.Attach(bytes, CObjectFileStream::kRead, true);
    CFuzzBinary copy;
    if (!copy.ReadBinary(again) || Write(copy) != bytes) __builtin_trap();
    return 0;
}

// The harness has no window and no platform backend: message boxes go nowhere.
void ShowMessageBox(const char*, const char*) {}
int MessageBoxA(HWND, const char*, const char*, UINT) { return 1; }
