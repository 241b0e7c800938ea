// The console panel, its output lines and input line, the history and the frame-rate display.
#include "engine/console/Console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Reports.h"
#include "engine/console/ConsoleHost.h"
#include "engine/files/PlayerFiles.h"
#include "engine/files/SceneFiles.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Font.h"
#include "engine/text/TextNode.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kHistoryBack = '[';
constexpr int kHistoryForward = ']';
constexpr int kBlendNormal = 1;
constexpr uint32_t kPanelPixel = 0xA0000000u;  // black at 160/255 opacity
constexpr uint32_t kEdgePixel = 0xFFFFFFFFu;   // opaque white

// Layout, in pixels. The lines and the prompt start kMargin in from the left; the prompt's line
// ends kMargin above the panel's bottom edge (the white row), so it is drawn inside the panel.
constexpr int kMargin = 10;
constexpr float kFirstLineY = 15.0f;
// The frame-rate figure stands in the top strip of the window, right-aligned kMargin in, above the
// icons the game keeps in its upper corners. Its text ends in a line feed, which right-justified
// text takes first: its one line is drawn a line below the node's y, so y is that much higher.
constexpr int kStatsLineTop = 4;
// The widest figure the lines keep clear of (a rate of up to 9999 frames a second).
constexpr char16_t kWidestStats[] = u"0000.00 fps";

// A history name becomes a file name in the scripts folder, so it must not name another folder.
bool plainFileName(const char* name) {
    if (!name[0]) return false;
    if (std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') return false;
    return true;
}

}  // namespace

Console::Console(std::unique_ptr<ConsoleHost> host, bool enabled) : host_(std::move(host)), enabled_(enabled) {}

Console::~Console() = default;

void Console::disable() { enabled_ = false; }

void Console::create() {
    if (!enabled_) return;
    ConsoleHost& e = *host_;
    root_ = e.createShape();
    e.sceneSetRoot(root_);
    const int w = e.displayWidth();
    const int h = e.displayHeight() / 2;
    Image* image = e.createImage();
    Font* font = e.loadFont("default_font");
    // Without its font the console would have no lines at all: it falls back to the built-in one.
    const bool fallback = font && e.fontLineHeight(font) <= 0;
    if (fallback) font->useBuiltIn();
    const int lineHeight = e.fontLineHeight(font);
    const int count = lineHeight > 0 ? h / lineHeight - 3 : 0;
    for (int i = 0; i < count; ++i) {
        Text* t = e.createText();
        e.textSetFont(t, font);
        e.textSetJustify(t, Text::kLeft);
        e.shapeSetPosX(t, static_cast<float>(kMargin));
        e.shapeSetPosY(t, static_cast<float>(i * lineHeight) + kFirstLineY);
        e.shapeSetDepth(t, -1.0f);
        e.shapeSetVisible(t, 1.0f);
        e.shapeSetBlendFunc(t, kBlendNormal);
        e.shapeSetColor(t, 1.0f, 1.0f, 1.0f, 1.0f);
        lines_.push_back(t);
    }
    inputText_ = e.createText();
    background_ = e.createSprite();

    e.imageSetSize(image, w, h);
    e.imageLock(image);
    if (auto* pixels = reinterpret_cast<uint32_t*>(e.imageGetPixels(image))) {
        const size_t total = static_cast<size_t>(w) * static_cast<size_t>(h);
        for (size_t i = 0; i < total; ++i) pixels[i] = kPanelPixel;
        for (size_t i = total - (total >= static_cast<size_t>(w) ? w : total); i < total; ++i) pixels[i] = kEdgePixel;
    }
    e.imageUnlock(image);
    e.spriteAddFrame(background_, image);

    e.textSetFont(inputText_, font);
    e.textSetJustify(inputText_, Text::kLeft);
    e.shapeSetPosX(inputText_, static_cast<float>(kMargin));
    e.shapeSetPosY(inputText_, static_cast<float>(h - kMargin - lineHeight));
    e.shapeSetDepth(inputText_, -1.0f);
    e.shapeSetVisible(inputText_, 1.0f);
    e.shapeSetVisible(background_, 1.0f);

    e.shapeSetDepth(root_, -10000.0f);
    e.shapeForceDraw(root_, true);
    e.shapeSetVisible(root_, 0.0f);
    e.sceneRestoreRoot();

    statsText_ = e.createText();
    e.textSetFont(statsText_, font);
    e.textSetJustify(statsText_, Text::kRight);
    e.shapeSetPosX(statsText_, static_cast<float>(w - kMargin));
    e.shapeSetPosY(statsText_, static_cast<float>(kStatsLineTop - lineHeight));
    e.shapeSetDepth(statsText_, -10000.0f);
    e.shapeSetVisible(statsText_, 1.0f);
    e.shapeSetBlendFunc(statsText_, kBlendNormal);
    e.shapeSetColor(statsText_, 1.0f, 1.0f, 1.0f, 1.0f);
    e.shapeForceDraw(statsText_, true);
    e.textSetText(statsText_, "0");
    // Output lines end short of the frame-rate figure, with a margin between; a long line goes on
    // over the next ones.
    const int statsWidth = font ? font->textWidth(kWidestStats) : 0;
    lineWidth_ = w - kMargin - statsWidth - kMargin - kMargin;

    e.consolePrint(e.title());
    // A font read cut short by a stop signal is no missing font.
    if (resourceReadsCancelled()) return;
    if (fallback) debugPrint("Console: no usable font \"default_font\"; the built-in font stands in.");
    else if (!font) debugPrint("Console: no font could be made; the console shows no text.");
}

void Console::print(const FixedString& line) {
    if (!enabled_ || lines_.empty()) return;
    const char16_t* text = line.wide();
    const int length = line.length();
    int start = 0;
    do {
        bool atBlank = false;
        const int end = wrapEnd(text, start, length, atBlank);
        char16_t piece[FixedString::kUnits];
        std::copy(text + start, text + end, piece);
        piece[end - start] = 0;
        scrollIn(FixedString(piece));
        // The blank a line was broken at starts no line.
        start = atBlank ? end + 1 : end;
    } while (start < length);
}

int Console::wrapEnd(const char16_t* text, int start, int length, bool& atBlank) const {
    atBlank = false;
    const Font* font = lines_.back()->font();
    if (!font || lineWidth_ <= 0) return length;
    int64_t width = 0;
    int lastBlank = -1;
    for (int i = start; i < length; ++i) {
        // The line feed that ends a printed line takes no room.
        if (text[i] == 10) continue;
        width += font->advance(text[i]);
        // Every line holds at least one character, however narrow the room.
        if (width > lineWidth_ && i > start) {
            if (lastBlank > start) {
                atBlank = true;
                return lastBlank;
            }
            return i;
        }
        if (text[i] == u' ') lastBlank = i;
    }
    return length;
}

void Console::scrollIn(const FixedString& line) {
    ConsoleHost& e = *host_;
    for (size_t i = 0; i + 1 < lines_.size(); ++i) e.textSetText(lines_[i], e.textGetText(lines_[i + 1]));
    e.textSetText(lines_.back(), line);
}

void Console::show() {
    if (root_) host_->shapeSetVisible(root_, 1.0f);
}

void Console::hide() {
    if (root_) host_->shapeSetVisible(root_, 0.0f);
}

bool Console::isVisible() { return enabled_ && root_ && host_->shapeGetVisible(root_) != 0.0f; }

void Console::toggle() {
    if (isVisible())
        hide();
    else
        show();
}

void Console::onChar(int code) {
    if (!enabled_) return;
    switch (code) {
    case kBackspace: input_.chop(1); break;
    case kEnter: enter(); break;
    case kHistoryBack:
        if (historyCursor_ > 0) input_ = history_[static_cast<size_t>(--historyCursor_)];
        break;
    case kHistoryForward:
        if (historyCursor_ + 1 < historyCount()) {
            input_ = history_[static_cast<size_t>(++historyCursor_)];
        } else {
            historyCursor_ = historyCount();
            input_ = FixedString();
        }
        break;
    default: input_.appendChar(static_cast<char>(code)); break;
    }
}

void Console::enter() {
    if (input_.empty()) return;
    // The line is copied first: the command may print, and printing never touches the input.
    const FixedString line = input_;
    host_->consolePrint(line);
    host_->executeCommand(line);
    history_.push_back(line);
    historyCursor_ = historyCount();
    input_ = FixedString();
}

void Console::updateStats() {
    if (!enabled_ || !statsText_) return;
    const float delta = host_->frameDelta();
    char number[64];
    std::snprintf(number, sizeof number, "%f", 1.0 / static_cast<double>(delta));
    const size_t len = std::strlen(number);
    number[len > 4 ? len - 4 : 0] = 0;
    FixedString text;
    text.format("%s fps\n", number);
    host_->textSetText(statsText_, text);
    if (isVisible()) {
        FixedString typed = input_;
        FixedString shown;
        shown.format("> %s_", typed.toNarrow());
        host_->textSetText(inputText_, shown);
    }
}

bool Console::save(const FixedString& name) {
    FixedString n = name;
    const std::string narrow = n.toNarrow();
    if (!plainFileName(narrow.c_str())) {
        debugPrint("consoleSave: %.200s names another folder; nothing saved", narrow.c_str());
        return false;
    }
    // The folder that exec reads first, made when missing: in the run folder the executable holds
    // the short name, so the loose-data folder is found (or made) without regard to case.
    std::string why;
    const platform::Folder folder = playerScriptsFolder(host_->shortName(), why);
    if (!folder.valid()) {
        debugPrint("consoleSave: no scripts folder (%.200s); %.200s not saved", why.c_str(), narrow.c_str());
        return false;
    }
    std::string text;
    for (const FixedString& entry : history_) {
        FixedString copy = entry;
        text += copy.toNarrow();
        text += ";\n";
    }
    // Written whole beside the target and renamed over it beneath the folder's handle, so a failed
    // write leaves the old script and nothing planted at either name is written through.
    const std::string file = narrow + ".asc";
    if (!folder.replaceFile(file, text.data(), text.size())) {
        debugPrint("consoleSave: %.200s could not be written (%s); nothing saved", folder.pathOf(file).c_str(),
                   std::strerror(errno));
        return false;
    }
    return true;
}
