// Substituted control texts: values kept apart from the form's words, composed whole as plain
// replacement would, cut from their end with "..." to the largest length a room accepts.
#include <gtest/gtest.h>

#include <string>

#include "storefront/forms/SubstitutedText.h"

namespace {

// The result is built with the same two passes as the plain ReplaceAll in the test. A value that
// carries a later token, such as "<%B%> Island", is therefore filled on the second pass.
SubstitutedText Substitute(const char* formText, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    SubstitutedText text;
    // As a form window applies its table: twice over, so that a value's own token is filled too.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [token, value] : pairs) text.Apply(CRefString(formText), CRefString(token), CRefString(value));
    return text;
}

// Each case checks five things. The full composition must equal plain replacement and match it,
// and the form text stays untouched. The case's words flag must hold, and composing at the cap
// must cut only the values.
TEST(SubstitutedText, ComposesWholeAsReplacementWouldAndCutsOnlyValues)
{
    const struct {
        const char* name;
        const char* formText;
        std::initializer_list<std::pair<const char*, const char*>> pairs;
        bool amongWords;
        int32_t cap;
        const char* cut;
    } cases[] = {
        {"title", "More Games for <%N%> Players", {{"<%N%>", "Starry Night Sky"}}, true, 6, "More Games for Starry... Players"},
        {"blank before the cut dropped", "Back to <%N%>", {{"<%N%>", "Starry Night"}}, true, 7, "Back to Starry..."},
        {"cap zero", "&Back to <%N%>&", {{"<%N%>", "Starry"}}, true, 0, "&Back to ...&"},
        {"short value kept", "Back to <%N%>", {{"<%N%>", "Pelmo"}}, true, 5, "Back to Pelmo"},
        {"twice, longest cut", "<%A%> and <%B%>!", {{"<%A%>", "Lanternfall Deluxe"}, {"<%B%>", "Quill"}}, true, 5,
         "Lante... and Quill!"},
        {"value holding a token", "Go to <%A%>", {{"<%A%>", "<%B%> Island"}, {"<%B%>", "Moss"}}, true, 4, "Go to Moss..."},
        {"value alone", "<%D%>", {{"<%D%>", "A long description of a game"}}, false, 6, "A long..."},
        {"value between marks only", "& <%N%>&", {{"<%N%>", "Starry"}}, false, 3, "& Sta...&"},
        {"no token", "About Kelvane", {{"<%N%>", "Starry"}}, false, 3, "About Kelvane"},
    };
    for (const auto& c : cases) {
        SubstitutedText text = Substitute(c.formText, c.pairs);
        CRefString replaced(c.formText);
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [token, value] : c.pairs) replaced.ReplaceAll(CRefString(token), CRefString(value));
        EXPECT_STREQ(text.Compose(-1).c_str(), replaced.c_str()) << c.name;
        // Matches takes the whole composed text. The next test shows that case and extra
        // characters both break a match.
        EXPECT_TRUE(text.Matches(replaced)) << c.name;
        EXPECT_STREQ(text.GetFormText().c_str(), c.formText) << c.name;
        EXPECT_EQ(text.HasValueAmongWords(), c.amongWords) << c.name;
        EXPECT_STREQ(text.Compose(c.cap).c_str(), c.cut) << c.name;
    }
}

TEST(SubstitutedText, MatchesOnlyTheExactWholeText)
{
    const SubstitutedText text = Substitute("Back to <%N%>", {{"<%N%>", "Pelmo"}});
    EXPECT_TRUE(text.Matches(CRefString("Back to Pelmo")));
    EXPECT_FALSE(text.Matches(CRefString("back to pelmo")));
    EXPECT_FALSE(text.Matches(CRefString("Back to Pelmo!")));
}

TEST(SubstitutedText, FitTakesTheLongestCutTheRoomAccepts)
{
    const SubstitutedText text = Substitute("Back to <%N%>", {{"<%N%>", "Abcdefghijklmnop"}});
    // This builds a room predicate that accepts a text no longer than the given length.
    auto within = [](uint32_t length) { return [length](const CRefString& t) { return t.Length() <= length; }; };
    EXPECT_STREQ(text.Fit(within(99)).c_str(), "Back to Abcdefghijklmnop");
    // "Back to " takes 8 of the 16, which leaves 8 for the value: five letters plus "...".
    EXPECT_STREQ(text.Fit(within(16)).c_str(), "Back to Abcde...");
    // With 23, there are 15 left after "Back to ", which gives twelve letters and "...".
    EXPECT_STREQ(text.Fit(within(23)).c_str(), "Back to Abcdefghijkl...");
    // Nothing fits: the value shrinks to the ellipsis alone.
    EXPECT_STREQ(text.Fit(within(3)).c_str(), "Back to ...");
}

}  // namespace
