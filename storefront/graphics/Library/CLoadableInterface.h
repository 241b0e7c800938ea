// The small player of one item of a resource list: resolves the item once, then draws it, moves it
// on with time and answers its bounds.
#pragma once

#include <cstdint>

#include "storefront/blit/Rect.h"

class CFrameInterface;
class CItemTreeSource;

class CLoadableInterface {
public:
    // The source is any item source whose GetSourceList answers the list; it is not owned.
    CLoadableInterface(CItemTreeSource* source, uint32_t index) : m_Source(source), m_Index(index) {}
    virtual ~CLoadableInterface() = default;
    CLoadableInterface(const CLoadableInterface&) = delete;
    CLoadableInterface& operator=(const CLoadableInterface&) = delete;

    // Draws the current picture with its upper left at (x, y) plus its own position; what the
    // drawing answers, false when there is nothing to draw.
    virtual bool Draw(CFrameInterface& target, int32_t x, int32_t y) = 0;
    virtual void Advance(float seconds) = 0;
    virtual void GetBounds(Rect& out) = 0;

    CItemTreeSource* GetSource() const { return m_Source; }
    uint32_t GetIndex() const { return m_Index; }

private:
    CItemTreeSource* m_Source;
    uint32_t m_Index;
};
