// The numbers of the current service, application and channel, taken from the version records
// named "Kelvane", "Application" and "Channel".
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CNamedList;
class CObject;

class CActiveIds {
public:
    // Filled on first use from the list of version records that the front end handed over with
    // SetVersionList, and again on the first use after each SetVersionList (the list's records may
    // have been released meanwhile); without a list every number is 0.
    static CActiveIds& Instance();
    static void SetVersionList(CNamedList* versions);

    uint32_t GetKelvaneId() const { return NumberOf(m_Kelvane); }
    uint32_t GetApplicationId() const { return NumberOf(m_Application); }
    uint32_t GetChannelId() const { return NumberOf(m_Channel); }
    CRefString GetKelvaneIdText() const;
    CRefString GetApplicationIdText() const;
    CRefString GetChannelIdText() const;

    // Fills the record references from the list (each null when its name is absent).
    void Fill(CNamedList* versions);

private:
    // A record's number is its "Version Number".
    static uint32_t NumberOf(const CObject* record);

    CObject* m_Kelvane = nullptr;
    CObject* m_Application = nullptr;
    CObject* m_Channel = nullptr;
};
