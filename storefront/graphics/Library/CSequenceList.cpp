// The sequence list (items loaded as sequences through a filter chain) and its cursors.
#include "storefront/graphics/Library/CSequenceList.h"

#include <cmath>
#include <new>

#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CItemTreeSource.h"

namespace {

// A plain function, handed out as the list's cursor factory. It answers null if allocation fails.
CLoadableInterface* MakeSequenceCursor(CItemTreeSource* source, uint32_t index)
{
    return new (std::nothrow) CSequenceCursor(source, index);
}

}  // namespace

CSequenceList::CSequenceList() : CResourceListBase(&CSequence::GetStaticClassInfo, "", nullptr, false) {}

CSequenceList& GetSequenceList()
{
    static CSequenceList list;
    return list;
}

CObject* CSequenceList::LoadFile(const char* folderPart, const char* fileName, CObject** outObject)
{
    // The sequence is made before its load, so outObject and the result are set even when the load
    // fails. A sequence whose files are missing is then left empty.
    auto* sequence = new CSequence;
    if (outObject != nullptr)
        *outObject = sequence;
    // The default sequence chain is copied in only once. After that, each load works on its own
    // copy of it.
    if (!m_ChainReady) {
        BuildSequenceLoadFilterChain()->CopyTo(m_Chain);
        m_ChainReady = 1;
    }
    LoadFilterChain chain;
    m_Chain.CopyTo(chain);
    (void)sequence->LoadByName(folderPart, fileName, &chain);
    return sequence;
}

void CSequenceList::GetFileOfEntry(uint32_t i, CRefString& outPath) const
{
    const char* name = GetItemName(i);
    CRefString folder, file;
    // For example, item "Cursors/Arrow" under base "Resources" gives
    // "Resources/Cursors/-ArrowProperties.txt". An item with no folder skips the folder step.
    SplitPath(name != nullptr ? name : "", &folder, &file);
    outPath = GetBaseFolder();
    if (!folder.IsEmpty())
        outPath.AppendPath(folder.c_str());
    outPath.AppendPath("-");
    outPath += file;
    outPath += "Properties.txt";
}

CursorFactory CSequenceList::GetCursorFactory() const { return &MakeSequenceCursor; }

CSequence* CSequenceList::ResolveForCursor(uint32_t index) { return GetSequence(index); }

CSequenceCursor::CSequenceCursor(CItemTreeSource* source, uint32_t index) : CLoadableInterface(source, index)
{
    // Only a source whose list is a CSequenceList can resolve the sequence. Otherwise the cursor
    // keeps a null sequence and draws nothing.
    auto* list = source != nullptr ? dynamic_cast<CSequenceList*>(source->GetSourceList()) : nullptr;
    if (list != nullptr)
        m_Sequence = list->ResolveForCursor(index);
}

bool CSequenceCursor::Draw(CFrameInterface& target, int32_t x, int32_t y)
{
    // The negated test also turns away a position that is not a number.
    if (m_Sequence == nullptr || !(m_Position >= 0.0f))
        return false;
    // The whole part of the position picks the frame, so position 2.7 draws frame 2.
    const CFrame* frame = m_Sequence->GetFrame(static_cast<uint32_t>(m_Position));
    return frame != nullptr && target.DrawFrame(frame, x, y, m_Sequence->GetBlitRegistry());
}

void CSequenceCursor::Advance(float seconds)
{
    if (m_Sequence == nullptr || m_Sequence->GetFrameCount() == 0) {
        m_Position = 0.0f;
        return;
    }
    const float count = static_cast<float>(m_Sequence->GetFrameCount());
    m_Position += m_Sequence->GetFramesPerSecond() * seconds;
    // One remainder instead of a subtraction loop: huge steps end at once, and a position that is not
    // a number (or negative, from a negative rate) starts over.
    if (!std::isfinite(m_Position)) {
        m_Position = 0.0f;
        return;
    }
    // For example, with 3 frames at 10 frames per second, 0.35 s from 0 gives 3.5, which wraps to
    // 0.5. At a rate of -10, 0.05 s from 0 gives -0.5, which becomes -0.5 + 3 = 2.5.
    if (m_Position >= count || m_Position < 0.0f) {
        m_Position = std::fmod(m_Position, count);
        if (m_Position < 0.0f)
            m_Position += count;
        // A tiny negative remainder plus count can round to count itself in float; for example,
        // -1e-8 + 3 gives 3. The position is then set back to 0.
        if (m_Position >= count)
            m_Position = 0.0f;
    }
}

void CSequenceCursor::GetBounds(Rect& out)
{
    if (m_Sequence == nullptr) {
        // Without a sequence, the bounds are an empty rectangle.
        out = Rect{};
        return;
    }
    m_Sequence->GetBounds(out);
}
