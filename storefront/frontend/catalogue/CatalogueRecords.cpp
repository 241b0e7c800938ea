// The catalogue records' properties, in the order of their files' lines.
#include "storefront/frontend/catalogue/CatalogueRecords.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CStringProperty.h"

namespace {

// Describes a text field by its property name and the member's offset and size; the other
// arguments are the same for every catalogue text.
CStringProperty* Text(const char* name, uint32_t offset, uint32_t size) {
    return new CStringProperty(name, offset, size, 0, 1, "", nullptr);
}

// No property of the catalogue is clamped.
CIntProperty* Number(const char* name, uint32_t offset, uint32_t size) {
    // Every number uses the same fixed trailing arguments, so the numbers differ only by name,
    // offset and size.
    return new CIntProperty(name, offset, size, 0, 1, 0, nullptr, 0, 0);
}

// A growable list of numbers kept as {block, count, capacity} at the container's offset.
CArrayProperty* Numbers(const char* name, uint32_t countOffset, uint32_t capacityOffset, uint32_t dataOffset,
                        const char* memberName, const char* elementName) {
    // The count and capacity are described as 4-byte fields and each element as a 4-byte int, so
    // the members behind these offsets must stay 32-bit.
    return new CArrayProperty(name, countOffset, 4, 0, capacityOffset, 4, 0, dataOffset, sizeof(int32_t*), 0,
                              dataOffset, sizeof(int32_t*) + 8, 0, memberName, false,
                              new CIntProperty(elementName, 0, 4, 0, 1, 0, nullptr, 0, 0), 1, nullptr);
}

}  // namespace

// OM_FIELD must expand to the offset and size pair that Text and Number take after the name.
#define OM_TEXT(Class, member, name) Text(name, OM_FIELD(Class, member))
#define OM_NUMBER(Class, member, name) Number(name, OM_FIELD(Class, member))

// The quoted strings are the property names that lookups by name match on; the member names play
// no part in that.
void CKelvaneApplicationInformation::Declare(CClassInfo* info) {
    using C = CKelvaneApplicationInformation;
    info->AddProperty(OM_TEXT(C, m_GameDisplayName, "Game Display Name"));
    // FindApplicationInformation matches records on this field.
    info->AddProperty(OM_NUMBER(C, m_ApplicationID, "ApplicationID"));
    info->AddProperty(OM_TEXT(C, m_DescriptionShort, "Application Description Short"));
    info->AddProperty(OM_TEXT(C, m_DescriptionMedium, "Application Description Medium"));
    info->AddProperty(OM_TEXT(C, m_DescriptionLong, "Application Description Long"));
    info->AddProperty(OM_TEXT(C, m_BitmapName, "Bitmap Name"));
    info->AddProperty(OM_TEXT(C, m_DeveloperLogoBitmapName, "Developer Logo Bitmap Name"));
    info->AddProperty(OM_TEXT(C, m_EsrbBitmapName, "ESRB Bitmap Name"));
    info->AddProperty(OM_TEXT(C, m_DeveloperInformation, "Developer Information"));
    info->AddProperty(OM_TEXT(C, m_MachineRequirements, "Machine Requirements"));
    info->AddProperty(OM_TEXT(C, m_DownloadSize, "Download Size"));
    info->AddProperty(OM_TEXT(C, m_Price, "Price"));
}
// Registers the class with CObject as its base and Declare as the function that adds its
// properties.
OM_IMPLEMENT_CLASS(CKelvaneApplicationInformation, CObject, 1.0f, &CKelvaneApplicationInformation::Declare)

void CKelvaneApplicationSubset::Declare(CClassInfo* info) {
    using C = CKelvaneApplicationSubset;
    info->AddProperty(OM_TEXT(C, m_SubsetDisplayName, "Subset Display Name"));
    // The three offsets tie one list property to the count, capacity and block members, and all
    // three must be kept in step when the record changes.
    info->AddProperty(Numbers("ApplicationID List", OM_FIELD_OFFSET(C, m_ApplicationIDCount),
                              OM_FIELD_OFFSET(C, m_ApplicationIDCapacity), OM_FIELD_OFFSET(C, m_ApplicationIDList),
                              "m_ApplicationIDList", "ApplicationID"));
}
OM_IMPLEMENT_CLASS(CKelvaneApplicationSubset, CObject, 1.0f, &CKelvaneApplicationSubset::Declare)

void CKelvaneApplicationList::Declare(CClassInfo* info) {
    using C = CKelvaneApplicationList;
    // Each element is an owned subset object kept as a CObject pointer. GetSubset casts it back to
    // CKelvaneApplicationSubset, which relies on this declared element class.
    AddOwnedPointerArray(info, "Application Subset List", OM_FIELD_OFFSET(C, m_List), OM_FIELD_OFFSET(C, m_SubsetCount),
                         OM_FIELD_OFFSET(C, m_SubsetCapacity), "m_List", "Application Subset",
                         CKelvaneApplicationSubset::GetStaticClassInfo());
    info->AddProperty(OM_NUMBER(C, m_FeaturedApplicationID, "Featured ApplicationID"));
    // The top and other lists have the same shape as a subset's list. Their getters wrap the index
    // modulo the count, so 3 entries read with i = 4 give entry 1.
    info->AddProperty(Numbers("Top ApplicationID List", OM_FIELD_OFFSET(C, m_TopCount),
                              OM_FIELD_OFFSET(C, m_TopCapacity), OM_FIELD_OFFSET(C, m_TopList),
                              "m_TopApplicationIDList", "Top ApplicationID"));
    info->AddProperty(Numbers("Other ApplicationID List", OM_FIELD_OFFSET(C, m_OtherCount),
                              OM_FIELD_OFFSET(C, m_OtherCapacity), OM_FIELD_OFFSET(C, m_OtherList),
                              "m_OtherApplicationIDList", "Other ApplicationID"));
}
OM_IMPLEMENT_CLASS(CKelvaneApplicationList, CObject, 1.0f, &CKelvaneApplicationList::Declare)

const CKelvaneApplicationSubset* CKelvaneApplicationList::GetSubset(uint32_t i) const {
    // Checks against the count, not the capacity: with 3 subsets, i = 2 is the last one and i = 3
    // gives null.
    return i < m_SubsetCount ? static_cast<const CKelvaneApplicationSubset*>(m_List[i]) : nullptr;
}

void CKelvaneManagerData::Declare(CClassInfo* info) {
    using C = CKelvaneManagerData;
    // BuildGameWebLink joins URL Root, then the Redirect Addition, then one of the other
    // additions, in that order.
    info->AddProperty(OM_NUMBER(C, m_ManagerInformationVersion, "Manager Information Version"));
    info->AddProperty(OM_TEXT(C, m_UrlRoot, "URL Root"));
    info->AddProperty(OM_TEXT(C, m_RedirectAddition, "URL Redirect Addition"));
    info->AddProperty(OM_TEXT(C, m_UpdateClientAddition, "URL Redirect Update Client Addition"));
    info->AddProperty(OM_TEXT(C, m_DownloadApplicationAddition, "URL Redirect Download Application Addition"));
    info->AddProperty(
        OM_TEXT(C, m_DownloadFeaturedAddition, "URL Redirect Download Featured Application Addition"));
    info->AddProperty(OM_TEXT(C, m_ApplicationWebSiteAddition, "URL Redirect Application Web Site Addition"));
    info->AddProperty(
        OM_TEXT(C, m_FeaturedWebSiteAddition, "URL Redirect Featured Application Web Site Addition"));
    info->AddProperty(OM_TEXT(C, m_KelvaneWebSiteAddition, "URL Redirect Kelvane Web Site Addition"));
}
OM_IMPLEMENT_CLASS(CKelvaneManagerData, CObject, 1.0f, &CKelvaneManagerData::Declare)

void CAssetVersionInfo::Declare(CClassInfo* info) {
    using C = CAssetVersionInfo;
    info->AddProperty(OM_NUMBER(C, m_VersionNumber, "Version Number"));
    info->AddProperty(OM_TEXT(C, m_InfoString, "Info String"));
}
OM_IMPLEMENT_CLASS(CAssetVersionInfo, CObject, 0.0f, &CAssetVersionInfo::Declare)

