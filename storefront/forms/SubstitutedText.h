// A control's text that remembers which parts came from substitution values, so that a value too
// long for the room the form gave its token is cut with an ellipsis while the form's words stay whole.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CJWindow;

class SubstitutedText {
public:
    // Replaces every occurrence of the token as CRefString::ReplaceAll would, in the form's words
    // and inside values alike (a value may hold a further token). The first call takes `formText`,
    // the text with its tokens in place, as the starting point; later calls ignore it.
    void Apply(const CRefString& formText, const CRefString& token, const CRefString& value);

    // Whether a value stands among the form's own words ("Back to <%ApplicationName%>"): such a
    // value is a mention that must leave the words the room the designer gave them. A text that is
    // a value and nothing else (markers and blanks aside) is the control's whole content instead.
    bool HasValueAmongWords() const;
    // The text with its tokens in place, as the form's designer laid it out.
    const CRefString& GetFormText() const { return m_formText; }
    // The text with every value longer than `cap` characters cut to `cap` (trailing blanks dropped)
    // and ended with "..."; a negative cap keeps every value whole.
    CRefString Compose(int32_t cap) const;
    // Whether `text` is exactly the whole substituted text (a setter may have replaced it since).
    bool Matches(const CRefString& text) const;
    // The whole text when `fits` accepts it; else the composition with the largest cap that it
    // accepts, or every value cut to the ellipsis alone when none is accepted. `fits` must grow no
    // more accepting as the cap grows.
    template <class Fits>
    CRefString Fit(Fits&& fits) const
    {
        CRefString whole = Compose(-1);
        if (fits(whole)) return whole;
        int32_t low = 0, high = static_cast<int32_t>(LongestValue()) - 1;
        int32_t best = 0;
        while (low <= high) {
            const int32_t mid = low + (high - low) / 2;
            if (fits(Compose(mid))) {
                best = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        return Compose(best);
    }

private:
    struct Part {
        CRefString text;
        bool value;
    };
    uint32_t LongestValue() const;

    std::vector<Part> m_parts;
    CRefString m_formText;
    bool m_started = false;
};

// The widest a control's widget may grow from its anchor and stay inside its parent's client area:
// to the right edge from a left anchor, to the left edge from a right one, and twice the nearer
// edge's distance from a centred one. INT32_MAX when the widget has no parent yet.
int32_t RoomInParent(const CJWindow* widget, int32_t positionMethod, int32_t anchorX);
