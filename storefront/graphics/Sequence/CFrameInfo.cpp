// The frame records of a sequence sheet and their header record.
#include "storefront/graphics/Sequence/CFrameInfo.h"

#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/OwnedPointerArray.h"

namespace {

// The list class's array property over its child records; it is filled in when
// CSequenceFrameInfoList declares its properties and is null before that.
CArrayProperty* s_frameInfos = nullptr;

}  // namespace

OM_IMPLEMENT_CLASS(CFrameInfo, CObject, 1.0f, &CFrameInfo::DeclareProperties)

void CFrameInfo::DeclareProperties(CClassInfo* info)
{
    // Each record field is bound by name and offset as a 4-byte integer property with no setter.
    auto Int = [](const char* name, uint32_t offset) {
        return new CNamedIntProperty(name, offset, sizeof(int32_t), 0, 0, 0, nullptr, 0, 0);
    };
    info->AddProperty(Int("Left", OM_FIELD_OFFSET(CFrameInfo, m_Left)));
    info->AddProperty(Int("Top", OM_FIELD_OFFSET(CFrameInfo, m_Top)));
    info->AddProperty(Int("Right", OM_FIELD_OFFSET(CFrameInfo, m_Right)));
    info->AddProperty(Int("Bottom", OM_FIELD_OFFSET(CFrameInfo, m_Bottom)));
    info->AddProperty(Int("UpperLeftXOffset", OM_FIELD_OFFSET(CFrameInfo, m_UpperLeftXOffset)));
    info->AddProperty(Int("UpperLeftYOffset", OM_FIELD_OFFSET(CFrameInfo, m_UpperLeftYOffset)));
}

void CFrameInfo::Set(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    m_UpperLeftXOffset = x;
    m_UpperLeftYOffset = y;
}

OM_IMPLEMENT_CLASS(CSequenceFrameInfoList, CObject, 1.0f, &CSequenceFrameInfoList::DeclareProperties)

void CSequenceFrameInfoList::DeclareProperties(CClassInfo* info)
{
    using L = CSequenceFrameInfoList;
    // Count and capacity are bound alongside the block so the array property can grow the list
    // itself; its handle is kept for Append.
    s_frameInfos = AddOwnedPointerArray(info, "Frame Infos", OM_FIELD_OFFSET(L, m_ChildList),
                                        OM_FIELD_OFFSET(L, m_ChildCount), OM_FIELD_OFFSET(L, m_ChildCapacity),
                                        "m_ChildList", "Frame Info", CFrameInfo::GetStaticClassInfo());
    info->AddProperty(new CBoolProperty("WasRLE", OM_FIELD(L, m_WasRLE), 0, 0, 0, nullptr));
    info->AddProperty(new CNamedIntProperty("Flags", OM_FIELD(L, m_Flags), 0, 0, 0, nullptr, 0, 0));
    info->AddProperty(new CNamedIntProperty("BlitType", OM_FIELD(L, m_BlitType), 0, 0, 0, nullptr, 0, 0));
    info->AddProperty(new CFloatProperty("FPS", OM_FIELD(L, m_FPS), 0, 0, 0.0f, nullptr, 0.0f, 0.0f, 1.0f));
}

bool CSequenceFrameInfoList::Append(CFrameInfo* info)
{
    // Called for its side effect: building the class info runs DeclareProperties, which sets
    // s_frameInfos before it is read below.
    GetStaticClassInfo();
    const uint32_t at = m_ChildCount;
    // Growth goes through the array property, and the count is also checked to be exactly one more
    // afterwards. On any failure the record is deleted, so the list takes ownership whether or not
    // it grows.
    if (s_frameInfos == nullptr || !s_frameInfos->SetCount(this, at + 1) || m_ChildCount != at + 1) {
        delete info;
        return false;
    }
    // The new last slot receives the record, which may be null.
    m_ChildList[at] = info;
    return true;
}
