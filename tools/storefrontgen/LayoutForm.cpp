// The catalogue's layout form "OMReferralLayout": the front page, the game list, the game
// information page, the update pages and the download page, laid out on the 1024 x 768 design.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "Catalogue.h"
#include "LibraryData.h"
#include "TextMeasure.h"
#include "storefront/forms/CFormControl.h"

namespace sfgen {

namespace {

using Text = std::string;

Text Num(int n) { return std::to_string(n); }

// One control block: its class, the common properties, then its own lines and children.
Text Control(const char* cls, const Text& name, int x, int y, const Text& own, std::initializer_list<Text> children = {},
             const char* theme = "", const char* method = "Position Top Left")
{
    Text text = Text(cls) + "\n{\nPosition Method=" + method + "\nControl Position=" + Num(x) + "," + Num(y) +
                "\nControl Name=" + name + "\nChild Controls=Array\n{\nItem Count=" + Num(static_cast<int>(children.size())) +
                "\n";
    for (const Text& child : children) text += "Child Control=" + child;
    return text + "}\nTheme To Use=" + theme + "\n" + own + "}\n";
}

Text Action(const char* cls, const Text& lines = "") { return Text(cls) + "\n{\n" + lines + "}\n"; }
Text SwitchPage(const Text& page) { return Action("CFormActionSwitchPage", "Page To Switch To=" + page + "\n"); }
Text ReturnToGame() { return Action("CFormActionReturnToGame"); }
Text Back() { return Action("CFormActionBackToPreviousPage"); }
Text Browser(const Text& url) { return Action("CFormActionLaunchWebBrowser", "URL=" + url + "\n"); }
Text Sequence(std::initializer_list<Text> actions)
{
    Text text = "Action=Array\n{\nItem Count=" + Num(static_cast<int>(actions.size())) + "\n";
    for (const Text& action : actions) text += "Action=" + action;
    return Action("CMultipleActionsFormAction", text + "}\nExit As Soon As An Action Returns False=0\n");
}

Text Static(const Text& name, int x, int y, const Text& text, int wrap = 0, const char* theme = "",
            const char* method = "Position Top Left")
{
    // A static text wraps wherever it is wider than its wrap width: one-line texts get the page's width.
    return Control("CFormStaticControl", name, x, y,
                   "Text=" + text + "\nWrap Width=" + Num(wrap > 0 ? wrap : 960) + "\nUse Finger Cursor=0\n", {}, theme,
                   method);
}

Text Button(const Text& name, int x, int y, const Text& caption, const Text& action, int width = 0,
            const char* method = "Position Top Left")
{
    return Control("CFormButtonControl", name, x, y,
                   "Button Text=" + caption + "\nAction=" + action + "Width=" + Num(width) + "\nUse Finger Cursor=1\n", {},
                   "Main_Regular_Font", method);
}

// A button whose action the catalogue fills in at run time.
Text FilledButton(const Text& name, int x, int y, const Text& caption, int width)
{
    return Control("CFormButtonControl", name, x, y,
                   "Button Text=" + caption + "\nWidth=" + Num(width) + "\nUse Finger Cursor=1\n", {}, "Main_Regular_Font");
}

Text ImageButton(const Text& name, int x, int y, const Text& image, int width, int height)
{
    return Control("CFormImageButtonControl", name, x, y,
                   "Default Image Name=" + image + "\nScaled Width=" + Num(width) + "\nScaled Height=" + Num(height) +
                       "\nUse Finger Cursor=1\n");
}

Text Picture(const Text& name, int x, int y, const Text& image, int width, int height)
{
    return Control("CFormPictureControl", name, x, y,
                   "Image File Name=" + image + "\nScaled Width=" + Num(width) + "\nScaled Height=" + Num(height) + "\n");
}

struct PageLook {
    bool fullScreen = true;
    bool modal = false;
    int x = 0, y = 0, width = 0, height = 0;
    Text caption;
    Text enter, exit, escape;
};

Text Page(const Text& name, const PageLook& look, std::initializer_list<Text> children)
{
    Text own = "Text=" + look.caption + "\nFull Screen=" + Num(look.fullScreen) + "\nWidth=" + Num(look.width) +
               "\nHeight=" + Num(look.height) + "\n";
    if (!look.enter.empty()) own += "Enter Action=" + look.enter;
    if (!look.exit.empty()) own += "Exit Action=" + look.exit;
    if (!look.escape.empty()) own += "Escape Key Action=" + look.escape;
    own += "Is Modal Window=" + Num(look.modal) + "\n";
    return Control("CFormFrameControl", name, look.x, look.y, own, children, "",
                   look.fullScreen ? "Position Top Left" : "Position Center");
}

const char* const kMainFont = "Kelvane Main 1024";
const char* const kSmallFont = "Kelvane Small 1024";
const char* const kTitleFont = "Kelvane Title 1024";

// Design pixels between the footer's buttons and the page's bottom edge, at the size where the
// buttons stand tallest for the page (fonts do not shrink in step with the page).
constexpr int kFooterMargin = 8;

int FooterY()
{
    // Buttons space their labels by the skin's fifths of the font's height (the largest at any scale).
    const int fifths = LargestAtAnyScale(kMainFont, ButtonSpacingFifths);
    return 768 - kFooterMargin - DesignPixels(kMainFont, [&](CFont* f, float) { return ButtonHeight(f, fifths); });
}

// The header's title and the footer's way back into the game, shared by the full-screen pages. The
// title keeps the page's side margin on its right too: a game's name cut to fit ends there.
Text Heading(const Text& text) { return Static("Page Title", 96, 26, text, 1024 - 2 * 96, "Main_Title_Font"); }
Text ReturnButton()
{
    return Button("Return To Game Button", 976, FooterY(), "&Back to <%ApplicationName%>&", ReturnToGame(), 220,
                  "Position Top Right");
}

// Where the front page's columns start below their headings, clear of the heading's glyphs.
constexpr int kColumnHeadingY = 104;
int ColumnTop()
{
    const int heading = DesignPixels(kTitleFont, [](CFont* f, float) {
        return std::max({LabelHeight(f, "Featured Game", 0), LabelHeight(f, "Top 10 Games", 0),
                         LabelHeight(f, "More to Explore", 0)});
    });
    return std::max(134, kColumnHeadingY + heading + 6);
}

// Web links the form builds itself (the catalogue builds the per-game ones at run time).
const char* const kFeaturedDownload =
    "<%URLRoot%><%URLRedirectAddition%><%URLRedirectDownloadFeaturedApplicationAddition%>";
const char* const kFeaturedSite = "<%URLRoot%><%URLRedirectAddition%><%URLRedirectFeaturedApplicationWebSiteAddition%>";
const char* const kServiceSite = "<%URLRoot%><%URLRedirectAddition%><%URLRedirectKelvaneWebSiteAddition%>";

Text FrontPage()
{
    PageLook look;
    look.enter = Action("CFormActionDoFrontPageCustomization");
    look.escape = ReturnToGame();
    Text top[10], other[5];
    const int columnTop = ColumnTop();
    for (int i = 0; i < 10; ++i)
        top[i] = FilledButton("TopGame" + Num(i + 1) + "Button", 424, columnTop + 38 * i, Num(i + 1) + ". &Game&", 250);
    const int otherX[5] = {712, 856, 712, 856, 784};
    const int otherY[5] = {columnTop, columnTop, columnTop + 110, columnTop + 110, columnTop + 220};
    for (int i = 0; i < 5; ++i)
        // "!None" gives the button its size at creation; the catalogue's picture is then fitted to it.
        // Image names are not substituted, so a token there would name no frame and leave the button
        // without a size: the featured game's button takes the placeholder too.
        other[i] = ImageButton("OtherGame" + Num(i + 1) + "ImageButton", otherX[i], otherY[i], "!None", 128, 96);
    return Page("Front Page", look,
                {Heading("More Games for <%ApplicationName%> Players"),
                 Static("Page Subtitle", 96, 58, "Hand-picked games you can try for free", 0, "Main_Small_Font"),
                 Static("Featured Label", 48, kColumnHeadingY, "Featured Game", 0, "Main_Title_Font"),
                 ImageButton("FeaturedApplicationImageButton", 48, columnTop, "!None", 300, 225),
                 Static("Featured Name", 48, 374, "<%FeaturedApplicationName%>", 0, "Main_Title_Font"),
                 Static("Featured Description", 48, 408, "<%FeaturedApplicationDescriptionShort%>", 320),
                 FilledButton("FeaturedApplicationMoreInfoButton", 48, 480, "&More Info...&", 150),
                 Button("Featured Download Button", 210, 480, "&Try it Now - Free!&", Browser(kFeaturedDownload), 150),
                 Button("Featured Web Page Button", 48, 522, "&Visit the Web Page&", Browser(kFeaturedSite), 312),
                 Static("Top Label", 424, kColumnHeadingY, "Top 10 Games", 0, "Main_Title_Font"),
                 top[0], top[1], top[2], top[3], top[4], top[5], top[6], top[7], top[8], top[9],
                 Static("Other Label", 712, kColumnHeadingY, "More to Explore", 0, "Main_Title_Font"),
                 other[0], other[1], other[2], other[3], other[4],
                 Button("Browse Button", 48, FooterY(), "&Browse All Games&", SwitchPage("Game List"), 200),
                 Button("Update Button", 264, FooterY(), "&Check for Updates&", SwitchPage("Download Update"), 200),
                 Button("Service Site Button", 480, FooterY(), "&About Kelvane&", Browser(kServiceSite), 160),
                 ReturnButton()});
}

Text GameListPage()
{
    PageLook look;
    look.escape = Back();
    const Text filters = Control("CFormReferralFilterListControl", "Filter List", 24, 112,
                                 "Space Above First Entry=14\nSpace Below Last Entry=14\nHeight Of Each Entry=44\n"
                                 "Width=220\nTitle=Show\n",
                                 {}, "Main_Regular_Font");
    const Text games = Control("CFormReferralApplicationListControl", "Application List", 272, 112,
                               "Control Width=720\nNumber Of Rows=5\nHeight Of Each Row=104\n");
    return Page("Game List", look,
                {Heading("All Games"), Static("Page Subtitle", 96, 58, "Pick a kind of game on the left", 0, "Main_Small_Font"),
                 filters, games, Button("Front Page Button", 48, FooterY(), "&Front Page&", SwitchPage("Front Page"), 200),
                 ReturnButton()});
}

// The game page's right-hand column, placed from top to bottom by the text each block holds at
// its tallest (the longest description and requirements of any game) at every menu scale.
struct InfoColumn {
    int descriptionY, priceY, downloadY, requirementsLabelY, requirementsY, buttonsY;
    int valueX;  // where the values start, clear of the widest label
};

constexpr int kColumnX = 488;
constexpr int kColumnWidth = 488;
constexpr int kTitleY = 112;
// Design pixels between a label and its value, and between one block and the next.
constexpr int kLabelGap = 12;
constexpr int kBlockGap = 12;
constexpr int kRowGap = 4;

// The tallest a wrapped static text of any of the given texts gets, in design pixels.
int TallestLabel(const char* font, int wrapWidth, const char* Game::*field)
{
    int tallest = 0;
    for (const Game& game : kGames)
        tallest = std::max(tallest, DesignPixels(font, [&](CFont* f, float scale) {
                               return LabelHeight(f, game.*field, ScaleCoordinate(scale, wrapWidth));
                           }));
    return tallest;
}

int LineLabel(const char* font)
{
    return DesignPixels(font, [](CFont* f, float) { return LabelHeight(f, "Ag", 0); });
}

InfoColumn LayInfoColumn()
{
    InfoColumn c{};
    int tallestName = 0;
    for (const Game& game : kGames)
        tallestName = std::max(tallestName,
                               DesignPixels(kTitleFont, [&](CFont* f, float) { return LabelHeight(f, game.name, 0); }));
    c.descriptionY = kTitleY + tallestName + kRowGap;
    c.priceY = c.descriptionY + TallestLabel(kMainFont, kColumnWidth, &Game::longText) + kBlockGap;
    const int row = LineLabel(kMainFont) + kRowGap;
    c.downloadY = c.priceY + row;
    c.requirementsLabelY = c.downloadY + row + kBlockGap;
    c.requirementsY = c.requirementsLabelY + row;
    c.buttonsY = c.requirementsY + TallestLabel(kSmallFont, kColumnWidth, &Game::requirements) + kBlockGap;
    int widestLabel = 0;
    for (const char* label : {"Price:", "Download size:"})
        widestLabel = std::max(widestLabel, DesignPixels(kMainFont, [&](CFont* f, float) { return LabelWidth(f, label); }));
    c.valueX = kColumnX + widestLabel + kLabelGap;
    return c;
}

Text GameInfoPage()
{
    PageLook look;
    look.escape = Back();
    const InfoColumn c = LayInfoColumn();
    return Page("Game Info", look,
                {Static("Application Title", 96, 26, "", 0, "Main_Title_Font"),
                 Static("Page Subtitle", 96, 58, "About this game", 0, "Main_Small_Font"),
                 Picture("Application Image", 48, 112, "!None", 400, 300),
                 Picture("ESRB Image", 48, 432, "!None", 48, 64),
                 Picture("Developer Image", 120, 434, "!None", 160, 60),
                 Static("Developer Information", 48, 516, "", 400, "Main_Small_Font"),
                 Static("Application Title2", kColumnX, kTitleY, "", 0, "Main_Title_Font"),
                 Static("Application Description", kColumnX, c.descriptionY, "", kColumnWidth),
                 Static("Price Label", kColumnX, c.priceY, "Price:"),
                 Static("Price", c.valueX, c.priceY, ""),
                 Static("Download Size Label", kColumnX, c.downloadY, "Download size:"),
                 Static("Download Size", c.valueX, c.downloadY, ""),
                 Static("Requirements Label", kColumnX, c.requirementsLabelY, "You will need:"),
                 Static("Requirements", kColumnX, c.requirementsY, "", kColumnWidth, "Main_Small_Font"),
                 FilledButton("GameInfoDownloadButton", kColumnX, c.buttonsY, "&Try it Now - Free!&", 220),
                 FilledButton("GameInfoWebPageButton", kColumnX + 236, c.buttonsY, "&Visit the Web Page&", 220),
                 Button("Back Button", 48, FooterY(), "&Back&", Back(), 140),
                 Button("Front Page Button", 204, FooterY(), "&Front Page&", SwitchPage("Front Page"), 200),
                 ReturnButton()});
}

// A small window over the current page with a message and one button.
Text MessagePage(const Text& name, const Text& title, const Text& message, const Text& caption, const Text& action)
{
    PageLook look;
    look.fullScreen = false;
    look.modal = true;
    look.x = 512;
    look.y = 384;
    look.width = 520;
    look.height = 220;
    look.caption = title;
    look.escape = action;
    return Page(name, look,
                {Static("Message", 24, 48, message, 470),
                 Button("Message Button", 260, 164, caption, action, 140, "Position Top Center")});
}

// What the update pages say happens, and what then happens: the staging runs beside the page with
// its bar; once it is ready the game installs it and the catalogue opens again; a way back first
// stops it, and the next visit tries again.
const char* const kUpdateMessage =
    "A new version of the catalogue is being made ready. Then the catalogue closes for a moment and "
    "opens again with it. If you go back to <%ApplicationName%> first, the catalogue tries again the "
    "next time it opens.";

Text UpdateProgressBar(int x, int y, int width)
{
    return Control("CFormProgressBarControl", "Update Progress", x, y, "Width=" + Num(width) + "\nHeight=20\n", {}, "",
                   "Position Top Center");
}

// The update's page, full screen with the way back where every other page has it: the update takes
// a while now, and a message over the page would leave the page's own "Back" in sight but out of
// reach. The first attempt ever and later ones show the same page under their two names.
Text UpdatePage(const char* name)
{
    PageLook look;
    look.escape = ReturnToGame();
    return Page(name, look,
                {Heading("Updating the Catalogue"),
                 Static("Message", 512, 300, kUpdateMessage, 640, "", "Position Top Center"),
                 UpdateProgressBar(512, 420, 480), ReturnButton()});
}

// The page a session opens on after the game installed an update: a page of the catalogue's own,
// so the way back to the game stands where it always does.
Text CatalogueUpdatedPage()
{
    PageLook look;
    look.escape = ReturnToGame();
    return Page("CatalogueUpdated", look,
                {Heading("Catalogue Updated"),
                 Static("Message", 512, 300, "The catalogue was updated and is ready to use.", 640, "",
                        "Position Top Center"),
                 Button("Front Page Button", 48, FooterY(), "&Front Page&", SwitchPage("Front Page"), 200),
                 ReturnButton()});
}

Text DownloadPage()
{
    PageLook look;
    look.enter = Sequence({Action("CFormActionResetProgressBarForm", "Name Of Progress Bar Form Control=Download Progress\n"),
                           Action("CFormActionInitiateWebDownloadURL",
                                  "Name Of Form Web Download URL Control=Update Download\n")});
    // Escape is the way out of a fetch and its staging, as on the update's pages: back to the game
    // (the staging stops with the visit). "Front Page" stays a button.
    look.escape = ReturnToGame();
    const Text download = Control(
        "CFormWebDownloadURLControl", "Update Download", 0, 0,
        "Source URL=<%URLRoot%>/updates/Update.red\nDestination File Path=Update/Update.red\n"
        "Name Of Status Form Static Control=Download Status\n"
        // A fetched bundle that cannot be staged (refused, damaged) ends where a failed transfer
        // ends, so the page never stays on the last transfer status.
        // The fetched bundle is checked and staged beside the page, its bytes on the same bar.
        "Transfer Succeeded Action=" +
            Sequence({Action("CFormActionSetTextInFormStaticControl",
                             "Name Of Form Static Control=Download Status\nText=Checking the update...\n"),
                      Action("CIfFormAction",
                             "If=" +
                                 Action("CFormActionProcessUpdateFile",
                                        "No Update Required Action=" + SwitchPage("UpToDate") +
                                            "Update Failed Action=" + SwitchPage("UpdateDownloadFailed") +
                                            "Not Stored Action=" + SwitchPage("UpdateNotStored") +
                                            "Refused Action=" + SwitchPage("UpdateRefused") +
                                            "Name Of Progress Bar Form Control=Download Progress\n") +
                                 "Else=" + SwitchPage("UpdateDownloadFailed"))}) +
            "Transfer Failed Action=" + SwitchPage("UpdateDownloadFailed") +
            // A fetch or a staging that failed on this computer's side (a full disk, a link where
            // the library's "Update" or "Backup" folder belongs) says so, not the connection.
            "Not Stored Action=" + SwitchPage("UpdateNotStored") +
            // A bundle announced larger than the catalogue may store is not fetched at all.
            "Too Large Action=" + SwitchPage("UpdateTooLarge") +
            "Progress Tick Action=" +
            Action("CFormActionTickProgressBarForm", "Name Of Progress Bar Form Control=Download Progress\n") +
            // A build without an update key fetches nothing: the page of a fetch (its heading, its
            // bar) goes, and the front page says where the updates come from.
            "No Update Key Action=" + Sequence({SwitchPage("Front Page"), SwitchPage("UpdatesFromSystem")}));
    return Page("Download Update", look,
                {Heading("Checking for Updates"),
                 Static("Page Subtitle", 96, 58, "Fetching the newest catalogue", 0, "Main_Small_Font"),
                 download,
                 Static("Download Status", 512, 330, "Connecting...", 640, "", "Position Top Center"),
                 Control("CFormProgressBarControl", "Download Progress", 512, 380, "Width=480\nHeight=24\n", {}, "",
                         "Position Top Center"),
                 Button("Front Page Button", 48, FooterY(), "&Front Page&", SwitchPage("Front Page"), 200),
                 ReturnButton()});
}

}  // namespace

Text LayoutFormText()
{
    Text pages[] = {
        FrontPage(),
        GameListPage(),
        GameInfoPage(),
        DownloadPage(),
        MessagePage("LastUpdateFailed", "Update Not Installed",
                    "The last update of the catalogue could not be installed, and nothing was changed. If its "
                    "files could not be written, the catalogue tries again the next time it opens, three times at "
                    "most; an update that was refused or did not start is dropped.",
                    "&OK&", SwitchPage("Front Page")),
        UpdatePage("PerformingKelvaneUpdate"),
        UpdatePage("PerformingKelvaneUpdateFullScreen"),
        MessagePage("UpToDate", "No Update Needed", "This catalogue is up to date.", "&OK&", SwitchPage("Front Page")),
        MessagePage("UpdatesFromSystem", "Updates Come with the System",
                    "Updates of the catalogue come with your system's packages: update the game through them.",
                    "&OK&", SwitchPage("Front Page")),
        MessagePage("UpdateDownloadFailed", "Update Not Fetched",
                    "The update could not be fetched. Please check the connection and try again later.", "&OK&",
                    SwitchPage("Front Page")),
        MessagePage("UpdateRefused", "Update Not Used",
                    "The update that arrived does not carry the signature of the catalogue's maker, so it was not "
                    "used. Nothing was changed. Please try again later.",
                    "&OK&", SwitchPage("Front Page")),
        MessagePage("UpdateNotStored", "Update Not Stored",
                    "The update could not be stored on this computer: a file of the catalogue's could not be "
                    "written there. Nothing was changed. Please check the disk and the game's folder, then try "
                    "again.",
                    "&OK&", SwitchPage("Front Page")),
        MessagePage("UpdateTooLarge", "Update Too Large",
                    "The update offered is larger than the 128 MiB this catalogue may store, so it was not "
                    "fetched. Nothing was changed. Please try again later.",
                    "&OK&", SwitchPage("Front Page")),
        CatalogueUpdatedPage(),
    };
    Text form = "CForm\n{\nFields=Array\n{\nItem Count=" + Num(static_cast<int>(std::size(pages))) + "\n";
    for (const Text& page : pages) form += "Field=" + page;
    return form + "}\n}\n";
}

void AuthorLayoutForm(LibraryData& data)
{
    data.object("Resources/OMReferralLayout.guiform.txt", LayoutFormText());
}

}  // namespace sfgen
