// The batched proxy: typed records of drawing calls and their replay into the current target.
#include "storefront/graphics/Proxy/CBatchedProxyFrame.h"

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/graphics/CColour.h"

OM_IMPLEMENT_CLASS(CBatchedProxyFrame, CProxyFrame, 0.0f, nullptr)

namespace {

// Shared by every batched frame: the replay colour and the word it was last built from.
CColour s_replayColour;
uint32_t s_replayWord = 0;
// Only GetReplayColourBuilds reads this counter, and nothing here resets it.
uint32_t s_replayBuilds = 0;

}  // namespace

uint32_t CBatchedProxyFrame::GetReplayColourBuilds() { return s_replayBuilds; }

// Example: red 0x12, green 0x34, blue 0x56, alpha 0xFF packs to 0xFF123456.
uint32_t CBatchedProxyFrame::ColourWord(const CColour& colour)
{
    return static_cast<uint32_t>(colour.blue) | static_cast<uint32_t>(colour.green) << 8 |
           static_cast<uint32_t>(colour.red) << 16 | static_cast<uint32_t>(colour.alpha) << 24;
}

// The whole word is compared, so words that differ only in alpha still rebuild. The rebuilt colour
// takes red, green and blue from the word with alpha 255; for example, 0xFF123456 gives
// SetRgba(0x12, 0x34, 0x56, 255). Every caller gets the same object, whose contents change on the
// next call with a different word.
CColour& CBatchedProxyFrame::ReplayColour(uint32_t word)
{
    if (word != s_replayWord) {
        s_replayColour.SetRgba((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF, 255);
        s_replayWord = word;
        ++s_replayBuilds;
    }
    return s_replayColour;
}

bool CBatchedProxyFrame::Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect,
                              ConverterRegistry* registry)
{
    // A fresh record has kind End and null pointers, so each method fills only the fields it
    // needs.
    Record record;
    record.kind = Kind::Blit;
    record.source = source;
    record.a = sourceRect;
    record.b = destRect;
    record.registry = registry;
    // The registry's alpha state is copied in now, so that replay can draw with it. A blit without
    // a registry keeps four zero bytes.
    if (registry != nullptr)
        registry->WriteAlpha(record.state);
    m_records.push_back(record);
    // Nothing is drawn yet, so the call reports success at once. At replay the target's own result
    // is discarded.
    return true;
}

void CBatchedProxyFrame::ClearRect(const Rect& rect)
{
    Record record;
    record.kind = Kind::ClearRect;
    record.a = rect;
    m_records.push_back(record);
}

void CBatchedProxyFrame::FillRect(const Rect& rect, CColour& colour)
{
    Record record;
    record.kind = Kind::FillRect;
    record.a = rect;
    record.colour = ColourWord(colour);
    m_records.push_back(record);
}

void CBatchedProxyFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    Record record;
    record.kind = Kind::DrawLine;
    // The rectangle fields carry the two end points here, not a box.
    record.a = Rect{x1, y1, x2, y2};
    record.colour = ColourWord(colour);
    m_records.push_back(record);
}

void CBatchedProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour)
{
    Record record;
    record.kind = Kind::AntiAliasedLine;
    record.line[0] = x1;
    record.line[1] = y1;
    record.line[2] = x2;
    record.line[3] = y2;
    record.colour = ColourWord(colour);
    m_records.push_back(record);
}

void CBatchedProxyFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    Record record;
    record.kind = Kind::SetPixel;
    // A pixel is kept as a zero-size rectangle with both corners at the point.
    record.a = Rect{x, y, x, y};
    record.colour = ColourWord(colour);
    m_records.push_back(record);
}

void CBatchedProxyFrame::ApplyTableToRect(const Rect& rect, const uint8_t* table)
{
    Record record;
    record.kind = Kind::ApplyTable;
    record.a = rect;
    record.table = table;
    m_records.push_back(record);
}

void CBatchedProxyFrame::EndBatch()
{
    // A default record has kind End, which is where Replay stops.
    m_records.push_back(Record{});
}

void CBatchedProxyFrame::Replay()
{
    // Records play in the order they were recorded, into the target set at the time of the replay.
    // That target must be non-null whenever there is a record before the end mark.
    for (Record& record : m_records) {
        switch (record.kind) {
        case Kind::End:
            return;
        case Kind::Blit: {
            // The blit draws with the registry's state of its recording; the state of now comes back after.
            uint8_t now[4] = {};
            // The order matters: save the registry's present state, load the recorded one, blit,
            // then put the saved state back so later drawing is unaffected.
            if (record.registry != nullptr) {
                record.registry->WriteAlpha(now);
                record.registry->ReadAlpha(record.state);
            }
            // The rectangles are copied because Blit takes them by reference and may clip them,
            // and the record must stay whole for later replays.
            Rect from = record.a;
            Rect to = record.b;
            (void)m_target->Blit(record.source, from, to, record.registry);
            if (record.registry != nullptr)
                record.registry->ReadAlpha(now);
            break;
        }
        case Kind::ClearRect:
            m_target->ClearRect(record.a);
            break;
        case Kind::FillRect:
            // Every colour call receives the shared replay colour, rebuilt only when the packed
            // word changes between records.
            m_target->FillRect(record.a, ReplayColour(record.colour));
            break;
        case Kind::DrawLine:
            m_target->DrawLine(record.a.x1, record.a.y1, record.a.x2, record.a.y2, ReplayColour(record.colour));
            break;
        case Kind::AntiAliasedLine:
            m_target->DrawAntiAliasedLine(record.line[0], record.line[1], record.line[2], record.line[3],
                                          ReplayColour(record.colour));
            break;
        case Kind::SetPixel:
            m_target->SetPixel(record.a.x1, record.a.y1, ReplayColour(record.colour));
            break;
        case Kind::ApplyTable:
            m_target->ApplyTableToRect(record.a, record.table);
            break;
        }
    }
}
