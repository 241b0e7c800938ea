// The batched proxy: records the common drawing calls and plays them back later, any number of
// times, into whatever target it has then.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/graphics/Proxy/CProxyFrame.h"

class CBatchedProxyFrame : public CProxyFrame {
    OM_DECLARE_CLASS(CBatchedProxyFrame)
public:
    CBatchedProxyFrame() { InitPropertyDefaults(); }
    explicit CBatchedProxyFrame(CFrameInterface* target) : CBatchedProxyFrame() { m_target = target; }
    ~CBatchedProxyFrame() override { DestroyProperties(); }

    // Recorded. Sources, registries and tables are kept by reference: they must outlive the last replay.
    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override;
    void ClearRect(const Rect& rect) override;
    void FillRect(const Rect& rect, CColour& colour) override;
    using CFrameInterface::FillRect;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    // A record of its own, so that the line keeps its place among the other records.
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override;
    using CFrameInterface::ApplyTableToRect;

    void ClearBatch() { m_records.clear(); }
    // Closes the batch; records added after it are never replayed.
    void EndBatch();
    // Plays the records up to the end mark (or the last record) into the current target.
    void Replay();
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_records.size()); }

    // How often replays rebuilt the shared replay colour (each time a recorded colour differs from
    // the one before).
    static uint32_t GetReplayColourBuilds();

private:
    enum class Kind : uint8_t { End, Blit, ClearRect, FillRect, DrawLine, AntiAliasedLine, SetPixel, ApplyTable };
    struct Record {
        Kind kind = Kind::End;
        Rect a;
        Rect b;
        float line[4] = {};  // an anti-aliased line's end points
        uint32_t colour = 0;  // blue, green, red, alpha from the lowest byte up
        const CFrameInterface* source = nullptr;
        ConverterRegistry* registry = nullptr;
        const uint8_t* table = nullptr;
        uint8_t state[4] = {};  // the registry's state when the blit was recorded
    };
    static uint32_t ColourWord(const CColour& colour);
    static CColour& ReplayColour(uint32_t word);

    std::vector<Record> m_records;
};
