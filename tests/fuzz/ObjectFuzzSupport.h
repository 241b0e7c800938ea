// The record class that the object fuzz targets read, with a field of every type that has a
// text, binary or bit-packed form.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CNamedValueList;

// What the record's object fields hold: version 35.0 (declared 0.0, two own properties).
class CFuzzLeaf : public CObject {
    OM_DECLARE_CLASS(CFuzzLeaf)
public:
    CFuzzLeaf() { InitPropertyDefaults(); }
    ~CFuzzLeaf() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

private:
    int32_t m_Value = 0;
    CRefString m_Label;
};

// Version 113.0: declared 1.0, thirteen own properties, under the root class.
class CFuzzRecord : public CObject {
    OM_DECLARE_CLASS(CFuzzRecord)
public:
    CFuzzRecord() { InitPropertyDefaults(); }
    ~CFuzzRecord() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    // The list that "Blit Type" indexes: "Normal", "Transparent Mask", "Blend Black Bias".
    static CNamedValueList& BlitTypes();

private:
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
    int32_t m_BlitType = 0;
    CObject* m_Leaf = nullptr;
    CFuzzLeaf* m_Leaves = nullptr;
    uint32_t m_LeafCount = 0;
};

// Before each input: fatal data errors return to the reader (which then fails) instead of ending
// the harness, and the list of blit types holds its three names again.
void BeginFuzzInput();
