// The named list of (name, value) entries with float values that float properties use for their
// named values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/memory/CPointerArray.h"
#include "storefront/core/text/CRefString.h"

// The named-value entry with its value as a float.
struct CNamedFloatEntry {
    CRefString m_Name;
    CRefString m_Text;
    uint8_t m_Enabled = 1;
    float m_Value = 0.0f;

    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);
};

class CNamedFloatList : public CNamedList {
public:
    CNamedFloatList() = default;
    ~CNamedFloatList() override;

    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);

    const char* GetItemName(uint32_t i) const override;  // null past the end
    void GetItemNameString(CRefString& out, uint32_t i) const override { out = GetEntry(i)->m_Name; }
    const CRefString& GetItemText(uint32_t i) const override { return GetEntry(i)->m_Text; }
    void SetItemText(uint32_t i, const CRefString& text) override { GetEntry(i)->m_Text = text; }
    // The hint when it names the entry, else the first entry of that name, else the file-name part
    // match; without regard to case. The hint is -1 or below the count.
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    int32_t FindIndexByName(const char* name, int32_t hint) const override;
    void Clear() override;
    using CNamedList::AddItem;
    int32_t AddItem(const CRefString& name, float value);
    int32_t AddItem(const char* name, float value);
    void RemoveAt(uint32_t i) override;
    void SwapItems(uint32_t i, uint32_t j) override;
    uint32_t GetCount() const override { return m_items.m_count; }
    bool IsItemEnabled(uint32_t i) const override { return GetEntry(i)->m_Enabled != 0; }
    void SetItemEnabled(uint32_t i, bool on) override { GetEntry(i)->m_Enabled = on ? 1 : 0; }

    CNamedFloatEntry* GetEntry(uint32_t i) const { return static_cast<CNamedFloatEntry*>(m_items.m_items[i]); }
    float GetValue(uint32_t i) const { return GetEntry(i)->m_Value; }
    uint32_t GetCapacity() const { return m_items.m_capacity; }
    int32_t FindByFloatValue(float value) const;
    // A deep copy of every entry of the other list (name, text, enabled flag and value).
    void CopyEntriesFrom(const CNamedFloatList& other);

private:
    CPointerArray m_items;
};
