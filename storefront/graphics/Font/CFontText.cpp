// Fonts: drawing lines, fitting words into widths, wrapping and the cached paragraph layout.
#include <vector>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/graphics/Font/CFont.h"

namespace {

CRefString Slice(const CRefString& text, uint32_t start, uint32_t count)
{
    CRefString out;
    text.Mid(start, count, out);
    return out;
}

// The text's paragraphs (split at line feeds, which are dropped).
std::vector<CRefString> Paragraphs(const CRefString& text)
{
    std::vector<CRefString> out;
    uint32_t start = 0, n = text.Length();
    // The index runs up to n, and i == n is tested first so that GetAt(n) is never read. "a\n\nb"
    // gives "a", "", "b"; empty text gives one empty paragraph, and a trailing line feed adds an
    // empty last one.
    for (uint32_t i = 0; i <= n; ++i)
        if (i == n || text.GetAt(i) == '\n') {
            out.push_back(Slice(text, start, i - start));
            start = i + 1;
        }
    return out;
}

}  // namespace

void CFont::DrawText(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& text, int32_t justification,
                     uint32_t fixedAdvanceChar)
{
    // With a fixed-advance character, such as '0', every character gets a cell that wide. Zero
    // means proportional spacing.
    int32_t advance = fixedAdvanceChar != 0 ? static_cast<int32_t>(GetCharWidth(fixedAdvanceChar)) : 0;
    uint32_t n = text.Length();
    if (n == 0)
        return;
    int32_t total;
    if (advance != 0) {
        int32_t printable = 0;
        // In fixed-advance mode the total width counts cells only for codes of 32 and above.
        for (uint32_t i = 0; i < n; ++i)
            printable += text.GetAt(i) >= 32;
        total = advance * printable;
    } else {
        total = static_cast<int32_t>(GetStringWidth(text));
    }
    // With a total width of 80, centre justification starts at x - 40 and right justification at x
    // - 80.
    int32_t pen = justification == 1 ? x - total / 2 : (justification == 2 ? x - total : x);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t code = text.GetAt(i);
        // Control codes are skipped and take no space.
        if (code < 20)
            continue;
        CFrame* glyph = GetGlyph(code);
        // A glyph that cannot be had is skipped without moving the pen.
        if (glyph == nullptr)
            continue;
        int32_t w = static_cast<int32_t>(glyph->GetWidth());
        if (advance == 0) {
            frame.DrawFrame(glyph, pen, y, GetBlitRegistry());
            pen += w;
        } else {
            // The glyph is centred in its cell: an advance of 10 and a width of 6 draw it at pen +
            // 2.
            frame.DrawFrame(glyph, pen + (advance - w) / 2, y, GetBlitRegistry());
            pen += advance;
        }
    }
}

int32_t CFont::DrawMultiLineText(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& text,
                                 int32_t spacing, int32_t justification, int32_t* outY)
{
    // Empty text draws no lines and leaves outY at y.
    if (text.IsEmpty()) {
        if (outY != nullptr)
            *outY = y;
        return 0;
    }
    int32_t lines = 0;
    // Each paragraph is one line at the height GetLineHeight gives at the time it is drawn; a
    // trailing line feed still moves outY down one more step.
    for (const CRefString& line : Paragraphs(text)) {
        DrawText(frame, x, y, line, justification, 0);
        y += GetLineHeight() + spacing;
        ++lines;
    }
    if (outY != nullptr)
        *outY = y;
    return lines;
}

uint32_t CFont::CountFittingChars(const CRefString& text, uint32_t start, int32_t width, CRefString* outLine,
                                  bool force)
{
    uint32_t n = text.Length();
    if (start >= n)
        return 0;
    uint32_t count = 0;
    // Narrow text is fitted in whole words. Wide text goes straight to fitting by character.
    if (!text.IsWide()) {
        int32_t pen = 0, wordWidth = 0;
        uint32_t p = start, pending = 0;
        bool pendingEndsLine = false;
        for (;;) {
            // Each pass first checks whether the pending token would reach the width, and takes it
            // only if not, so a line must stay strictly narrower than the width. With 10-pixel
            // glyphs and width 50, "ab cd" takes "ab " (30) and stops before "cd", since 30 + 20
            // reaches 50.
            if (pen + wordWidth >= width)
                break;
            if (outLine != nullptr && pending != 0)
                outLine->Append(Slice(text, p, pending));
            p += pending;
            count += pending;
            pen += wordWidth;
            // A token ending in a line feed ends the line. The line feed is included in the count,
            // so the next call starts after it.
            if (pendingEndsLine || p >= n)
                break;
            uint32_t end = p;
            pendingEndsLine = false;
            // A lone space or a lone line feed is a token of its own. Otherwise the token runs to
            // the next separator and includes it.
            if (text.GetAt(p) == ' ') {
                end = p + 1;
            } else if (text.GetAt(p) == '\n') {
                end = p + 1;
                pendingEndsLine = true;
            } else {
                while (end < n && text.GetAt(end) != ' ' && text.GetAt(end) != '\n')
                    ++end;
                // At the end of the text the last word has no separator to include.
                if (end < n) {
                    pendingEndsLine = text.GetAt(end) == '\n';
                    ++end;
                }
            }
            pending = end - p;
            wordWidth = 0;
            // A token's width includes its spaces but not its line feed.
            for (uint32_t i = p; i < end; ++i)
                if (text.GetAt(i) != '\n')
                    wordWidth += static_cast<int32_t>(GetCharWidth(text.GetAt(i)));
        }
        // Without force, a line whose first word does not fit answers 0. With force it falls
        // through to fitting by character.
        if (count != 0 || !force)
            return count;
    }
    // Character fitting. At least one character is taken, so that a character wider than the whole
    // line starts a line of its own instead of ending the text there.
    int32_t pen = 0;
    uint32_t i = start;
    while (i < n) {
        int32_t w = static_cast<int32_t>(GetCharWidth(text.GetAt(i)));
        // With width 25 and 10-pixel glyphs, two characters fit (20), and a third would reach 30.
        // With force, a first character wider than the line is taken anyway.
        if (pen + w >= width) {
            if (i == start && force)
                ++i;
            break;
        }
        pen += w;
        ++i;
    }
    count = i - start;
    if (outLine != nullptr && count != 0)
        outLine->Append(Slice(text, start, count));
    return count;
}

CRefString CFont::WrapText(const CRefString& text, int32_t width)
{
    CRefString result;
    // Force makes each call take at least one character while text remains, so the loop always
    // ends.
    uint32_t pos = 0, n = CountFittingChars(text, 0, width, nullptr, true);
    while (n != 0) {
        uint32_t keep = n;
        // Spaces and line feeds at the end of a line are cut from the output but still counted
        // when advancing pos.
        while (keep != 0 && (text.GetAt(pos + keep - 1) == ' ' || text.GetAt(pos + keep - 1) == '\n'))
            --keep;
        result.Append(Slice(text, pos, keep));
        pos += n;
        // No line feed is added after the last line.
        if (pos >= text.Length())
            break;
        result.Append("\n");
        n = CountFittingChars(text, pos, width, nullptr, true);
    }
    return result;
}

int32_t CFont::WalkParagraph(const CRefString& paragraph, const TextLayout& layout, CFrameInterface* frame, int32_t x,
                             int32_t y, int32_t* widest, int32_t* last)
{
    int32_t first = layout.width - layout.leftMargin - layout.rightMargin;
    // The first line and all later lines each have their own width, margins and justification.
    int32_t later = layout.width - layout.nextLeftMargin - layout.nextRightMargin;
    int32_t available = first, justification = layout.justification, margin = layout.leftMargin;
    int32_t offset = 0, lines = 0, step = GetLineHeight() + layout.spacing;
    uint32_t pos = 0, length = paragraph.Length();
    for (;;) {
        // Leading spaces are skipped on each line, so no wrapped line starts with one.
        while (pos < length && paragraph.GetAt(pos) == ' ')
            ++pos;
        CRefString line;
        // Force is off only while the first line is narrower than later ones. A first word that
        // does not fit then leaves the first line empty and moves to the wider next line: with 40
        // then 100, a 60-pixel word lands on line two.
        uint32_t n = CountFittingChars(paragraph, pos, available, &line, available >= later);
        // With force on, 0 comes back only once the paragraph is used up.
        if (n == 0 && available >= later)
            break;
        if (n != 0) {
            pos += n;
            if (frame != nullptr) {
                // Places DrawText's anchor at the left edge, the centre or the right edge of the
                // available area, matching the justification DrawText applies around it.
                int32_t at = justification == 1 ? x + margin + available / 2
                                                : (justification == 2 ? x + margin + available : x + margin);
                DrawText(*frame, at, y + offset, line, justification, 0);
            } else {
                int32_t w = static_cast<int32_t>(GetStringWidth(line));
                // The right edge of the line: with margin 10, available 100 and a 40-pixel line,
                // left gives 50, centre 10 + 70 = 80 and right 110.
                int32_t extent = justification == 1 ? margin + ((w + available) >> 1)
                                                    : (justification == 2 ? margin + available : margin + w);
                if (widest != nullptr && extent > *widest)
                    *widest = extent;
                if (last != nullptr)
                    *last = extent;
            }
        }
        // An empty first line left by the narrower-first-line rule still counts.
        ++lines;
        offset += step;
        available = later;
        justification = layout.nextJustification;
        margin = layout.nextLeftMargin;
    }
    return lines;
}

int32_t CFont::DrawWrappedParagraph(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& paragraph,
                                    const TextLayout& layout)
{
    return WalkParagraph(paragraph, layout, &frame, x, y, nullptr, nullptr);
}

int32_t CFont::LayoutParagraph(const CRefString& paragraph, const TextLayout& layout, int32_t* widest, int32_t* last)
{
    return WalkParagraph(paragraph, layout, nullptr, 0, 0, widest, last);
}

int32_t CFont::DrawWrappedText(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& text,
                               const TextLayout& layout)
{
    int32_t lines = 0;
    for (const CRefString& paragraph : Paragraphs(text)) {
        int32_t n = DrawWrappedParagraph(frame, x, y, paragraph, layout);
        lines += n;
        // The next paragraph starts below every line this one took.
        y += n * (GetLineHeight() + layout.spacing);
    }
    return lines;
}

void CFont::LayoutText()
{
    m_layoutWidest = 0;
    m_layoutLast = 0;
    m_layoutLines = 0;
    // LayoutParagraph only ever raises m_layoutWidest, so it ends as the widest line of all
    // paragraphs; m_layoutLast ends as the extent of the final line.
    for (const CRefString& paragraph : Paragraphs(m_layoutText))
        m_layoutLines += LayoutParagraph(paragraph, m_layoutInputs, &m_layoutWidest, &m_layoutLast);
    // Spacing goes only between lines: 3 lines of height 14 with spacing 2 give 46.
    m_layoutHeight = m_layoutLines == 0 ? 0
                                        : m_layoutLines * GetLineHeight() + (m_layoutLines - 1) * m_layoutInputs.spacing;
    m_layoutValid = true;
}

int32_t CFont::GetWrappedHeight(const CRefString& text, const TextLayout& layout)
{
    // The layout is reused only for the same object, the same inputs and the same content, and
    // only while no glyph release has cleared it. The text is copied so that edits made to the
    // same object are noticed.
    if (!m_layoutValid || m_layoutSource != &text || m_layoutInputs != layout || m_layoutText.Compare(text) != 0) {
        m_layoutSource = &text;
        m_layoutText = text;
        m_layoutInputs = layout;
        LayoutText();
    }
    return m_layoutHeight;
}

int32_t CFont::GetWrappedWidth(const CRefString& text, const TextLayout& layout)
{
    (void)GetWrappedHeight(text, layout);
    // Shares the cached layout with GetWrappedHeight, so asking for both lays the text out once.
    return m_layoutWidest;
}
