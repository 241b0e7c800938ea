// The list of the library's animations and the cursor that plays one of them.
//
// The list takes every file below its folder (its suffix word is empty; sub-folders whose name
// begins with "-" are not walked, one leading "-" of a file name is dropped). An item named
// "Cursors/Arrow" of the list at "Resources" is loaded from the sheet file
// "Cache/Resources/Cursors/Arrow.Sequence" and its compiled twin "Cache/Resources/Cursors/Arrow.seq16"
// (at 16 bits); the file in "Resources" that names the item may hold anything. Because the front
// end checks the list for duplicate file names, no two files below the folder may share a name.
#pragma once

#include <cstdint>

#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Library/CLoadableInterface.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/object/CResourceList.h"

class CSequenceList : public CResourceListBase {
public:
    // Unregistered until SetLocation gives it a title.
    CSequenceList();

    // Null for an empty list; a bad index selects entry 0. A sequence whose files are missing is
    // answered empty.
    CSequence* GetSequence(uint32_t index) { return static_cast<CSequence*>(GetAt(index)); }

    CObject* LoadFile(const char* folderPart, const char* fileName, CObject** outObject) override;
    // <folder>/<item folder>/-<item file name>Properties.txt
    void GetFileOfEntry(uint32_t i, CRefString& outPath) const override;
    CursorFactory GetCursorFactory() const override;

    // Resolves an item for a cursor, as GetAt does: null for an empty list; past the end is entry 0.
    CSequence* ResolveForCursor(uint32_t index);

private:
    LoadFilterChain m_Chain;
    uint8_t m_ChainReady = 0;
};

// The process-wide sequence list, made on first use; the front end locates it ("Sequences").
CSequenceList& GetSequenceList();

class CSequenceCursor : public CLoadableInterface {
public:
    // Resolves the sequence once: the source's list must be the sequence list.
    CSequenceCursor(CItemTreeSource* source, uint32_t index);

    // Draws the frame at the whole part of the position through the sequence's blit type.
    bool Draw(CFrameInterface& target, int32_t x, int32_t y) override;
    // Moves the position on by frames per second x seconds, wrapping at the frame count; a
    // sequence without frames stays at 0.
    void Advance(float seconds) override;
    // The sequence's bounds; an empty rectangle without a sequence.
    void GetBounds(Rect& out) override;

    CSequence* GetSequence() const { return m_Sequence; }
    float GetPosition() const { return m_Position; }

private:
    CSequence* m_Sequence = nullptr;  // the list's entry owns it
    float m_Position = 0.0f;
};
