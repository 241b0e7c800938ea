// The catalogue's records: one per game, the catalogue layouts with their filters and featured,
// top and other games, the distributor's web endpoints and the version records of the data.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CKelvaneApplicationInformation : public CObject {
    OM_DECLARE_CLASS(CKelvaneApplicationInformation)
public:
    CKelvaneApplicationInformation() { InitPropertyDefaults(); }
    ~CKelvaneApplicationInformation() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    const CRefString& GetGameDisplayName() const { return m_GameDisplayName; }
    int32_t GetApplicationID() const { return m_ApplicationID; }
    const CRefString& GetDescriptionShort() const { return m_DescriptionShort; }
    const CRefString& GetDescriptionMedium() const { return m_DescriptionMedium; }
    const CRefString& GetDescriptionLong() const { return m_DescriptionLong; }
    const CRefString& GetBitmapName() const { return m_BitmapName; }
    const CRefString& GetDeveloperLogoBitmapName() const { return m_DeveloperLogoBitmapName; }
    const CRefString& GetEsrbBitmapName() const { return m_EsrbBitmapName; }
    const CRefString& GetDeveloperInformation() const { return m_DeveloperInformation; }
    const CRefString& GetMachineRequirements() const { return m_MachineRequirements; }
    const CRefString& GetDownloadSize() const { return m_DownloadSize; }
    const CRefString& GetPrice() const { return m_Price; }

private:
    CRefString m_GameDisplayName;
    int32_t m_ApplicationID = 0;
    CRefString m_DescriptionShort;
    CRefString m_DescriptionMedium;
    CRefString m_DescriptionLong;
    CRefString m_BitmapName;
    CRefString m_DeveloperLogoBitmapName;
    CRefString m_EsrbBitmapName;
    CRefString m_DeveloperInformation;
    CRefString m_MachineRequirements;
    CRefString m_DownloadSize;
    CRefString m_Price;
};

// One entry of the filter list: its label and its games in display order.
class CKelvaneApplicationSubset : public CObject {
    OM_DECLARE_CLASS(CKelvaneApplicationSubset)
public:
    CKelvaneApplicationSubset() { InitPropertyDefaults(); }
    ~CKelvaneApplicationSubset() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    const CRefString& GetSubsetDisplayName() const { return m_SubsetDisplayName; }
    uint32_t GetApplicationCount() const { return m_ApplicationIDCount; }
    // The game at the position; 0 (no game) past the end.
    int32_t GetApplicationID(uint32_t i) const { return i < m_ApplicationIDCount ? m_ApplicationIDList[i] : 0; }

private:
    CRefString m_SubsetDisplayName;
    int32_t* m_ApplicationIDList = nullptr;
    uint32_t m_ApplicationIDCount = 0;
    uint32_t m_ApplicationIDCapacity = 0;
};

// One catalogue layout ("Main" is the one shown): its filter entries and its featured, top and
// other games.
class CKelvaneApplicationList : public CObject {
    OM_DECLARE_CLASS(CKelvaneApplicationList)
public:
    CKelvaneApplicationList() { InitPropertyDefaults(); }
    ~CKelvaneApplicationList() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    uint32_t GetSubsetCount() const { return m_SubsetCount; }
    // The filter entry at the position; null past the end.
    const CKelvaneApplicationSubset* GetSubset(uint32_t i) const;
    int32_t GetFeaturedApplicationID() const { return m_FeaturedApplicationID; }
    uint32_t GetTopCount() const { return m_TopCount; }
    uint32_t GetOtherCount() const { return m_OtherCount; }
    // Entry i modulo the count, so a short list repeats; 0 (no game) when the list is empty.
    int32_t GetTopApplicationID(uint32_t i) const { return m_TopCount ? m_TopList[i % m_TopCount] : 0; }
    int32_t GetOtherApplicationID(uint32_t i) const { return m_OtherCount ? m_OtherList[i % m_OtherCount] : 0; }

private:
    CObject** m_List = nullptr;
    uint32_t m_SubsetCount = 0;
    uint32_t m_SubsetCapacity = 0;
    int32_t m_FeaturedApplicationID = 0;
    int32_t* m_TopList = nullptr;
    uint32_t m_TopCount = 0;
    uint32_t m_TopCapacity = 0;
    int32_t* m_OtherList = nullptr;
    uint32_t m_OtherCount = 0;
    uint32_t m_OtherCapacity = 0;
};

// The distributor's web endpoints: the parts every catalogue web link is made of.
class CKelvaneManagerData : public CObject {
    OM_DECLARE_CLASS(CKelvaneManagerData)
public:
    CKelvaneManagerData() { InitPropertyDefaults(); }
    ~CKelvaneManagerData() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    int32_t GetManagerInformationVersion() const { return m_ManagerInformationVersion; }
    const CRefString& GetUrlRoot() const { return m_UrlRoot; }
    const CRefString& GetRedirectAddition() const { return m_RedirectAddition; }
    const CRefString& GetUpdateClientAddition() const { return m_UpdateClientAddition; }
    const CRefString& GetDownloadApplicationAddition() const { return m_DownloadApplicationAddition; }
    const CRefString& GetDownloadFeaturedApplicationAddition() const { return m_DownloadFeaturedAddition; }
    const CRefString& GetApplicationWebSiteAddition() const { return m_ApplicationWebSiteAddition; }
    const CRefString& GetFeaturedApplicationWebSiteAddition() const { return m_FeaturedWebSiteAddition; }
    const CRefString& GetKelvaneWebSiteAddition() const { return m_KelvaneWebSiteAddition; }

private:
    int32_t m_ManagerInformationVersion = 0;
    CRefString m_UrlRoot;
    CRefString m_RedirectAddition;
    CRefString m_UpdateClientAddition;
    CRefString m_DownloadApplicationAddition;
    CRefString m_DownloadFeaturedAddition;
    CRefString m_ApplicationWebSiteAddition;
    CRefString m_FeaturedWebSiteAddition;
    CRefString m_KelvaneWebSiteAddition;
};

// The version of one data pack or of the library; larger is newer.
class CAssetVersionInfo : public CObject {
    OM_DECLARE_CLASS(CAssetVersionInfo)
public:
    CAssetVersionInfo() { InitPropertyDefaults(); }
    ~CAssetVersionInfo() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    int32_t GetVersionNumber() const { return m_VersionNumber; }
    const CRefString& GetInfoString() const { return m_InfoString; }

private:
    int32_t m_VersionNumber = 0;
    CRefString m_InfoString;
};

