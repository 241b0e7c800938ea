// Boxes standing inside a window: laid out and drawn over each presented picture with the
// built-in font, answered from the window's own messages.
#include "platform/WindowMessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/TinyFont.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Colours of the box's parts, written in the same 32-bit form as the pixels of the pictures they
// are drawn on.
constexpr uint32_t kFace = 0xFFD4D0C8u;
constexpr uint32_t kCaptionBar = 0xFF0A246Au;
constexpr uint32_t kCaptionText = 0xFFFFFFFFu;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kFrame = 0xFF404040u;
// The widest line, in characters, on a picture wide enough for it.
constexpr int kMostColumns = 46;

// One box waiting to be answered. Text and caption are held as strings of its own, so the caller's
// buffers need not outlive the call.
struct StandingBox {
    std::string text;
    std::string caption;
};

// Per-window state. The front of `boxes` is the one drawn and answered; the others wait behind it
// in the order they were shown.
struct WindowBoxes {
    HWND window = nullptr;
    std::deque<StandingBox> boxes;
    // The left button went down while a box stood (on OK, or anywhere) and has not come up yet.
    bool buttonTaken = false;
    // Set at the press and checked again at the release: only a press and a release that both land
    // on OK answer the box.
    bool buttonOnOk = false;
    // Keys that went down while a box stood: their releases are the box's too.
    std::set<WPARAM> keysDown;
    // The last picture framed, for the pointer's place in it and as the copy drawn on.
    int pictureWidth = 0;
    int pictureHeight = 0;
    // Resized to width * height and reused frame after frame. The pointer `framed` returns stays
    // good until that window's next `framed` or `forget`.
    std::vector<uint32_t> picture;
};

// One entry per window that has ever had a box. An entry stays, picture buffer included, after its
// queue empties, and only `forget` removes it.
std::vector<WindowBoxes>& standing() {
    static std::vector<WindowBoxes> all;
    return all;
}

// Only windows with at least one box standing are found, so `framed` and `takes` let everything
// through once the last box is answered.
WindowBoxes* boxesOf(HWND window) {
    for (WindowBoxes& w : standing())
        if (w.window == window && !w.boxes.empty()) return &w;
    return nullptr;
}

// Each '\n' starts a new paragraph, and each paragraph gives at least one line, even an empty one.
// For example, "ab cd\n" at 3 columns gives "ab", "cd" and "".
std::vector<std::string> wrap(const char* text, int columns) {
    std::vector<std::string> lines;
    const char* p = text ? text : "";
    for (;;) {
        const char* end = std::strchr(p, '\n');
        const std::string paragraph = end ? std::string(p, end) : std::string(p);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            while (i < paragraph.size() && paragraph[i] == ' ') ++i;
            size_t j = i;
            while (j < paragraph.size() && paragraph[j] != ' ') ++j;
            std::string word = paragraph.substr(i, j - i);
            i = j;
            // Reached only when the rest of the paragraph is spaces.
            if (word.empty()) break;
            // A word longer than a line is cut where the line ends.
            while (static_cast<int>(word.size()) > columns) {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                lines.push_back(word.substr(0, static_cast<size_t>(columns)));
                word.erase(0, static_cast<size_t>(columns));
            }
            // The word's length was a whole multiple of `columns`, so nothing is left after the
            // cuts.
            if (word.empty()) continue;
            // The 1 counts the space that joins the word to the words already on the line.
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
        if (!end) break;
        p = end + 1;
    }
    return lines;
}

// Right and bottom are exclusive, matching the test in `inside`.
RECT rect(int left, int top, int width, int height) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = left + width;
    r.bottom = top + height;
    return r;
}

bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Clipped to the picture, so a box larger than the picture is cut at its edges. An empty or
// inverted rectangle draws nothing.
void fill(uint32_t* pixels, int width, int height, const RECT& r, uint32_t colour) {
    const int left = std::max<int>(0, r.left);
    const int right = std::min<int>(width, r.right);
    for (int y = std::max<int>(0, r.top); y < std::min<int>(height, r.bottom); ++y)
        for (int x = left; x < right; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = colour;
}

// Four strips, each `thickness` wide and drawn inward from the rectangle's edges. The corners are
// filled twice.
void outline(uint32_t* pixels, int width, int height, const RECT& r, int thickness, uint32_t colour) {
    fill(pixels, width, height, rect(r.left, r.top, r.right - r.left, thickness), colour);
    fill(pixels, width, height, rect(r.left, r.bottom - thickness, r.right - r.left, thickness), colour);
    fill(pixels, width, height, rect(r.left, r.top, thickness, r.bottom - r.top), colour);
    fill(pixels, width, height, rect(r.right - thickness, r.top, thickness, r.bottom - r.top), colour);
}

// Drawn from the back: face, frame, then the caption bar inset by one frame width so the frame's
// top stays visible, then the text and the button.
void draw(uint32_t* pixels, int width, int height, const StandingBox& box) {
    const MessageBoxLayout l = layoutMessageBox(width, height, box.text.c_str(), box.caption.c_str());
    const int s = l.scale;
    const int glyphHeight = tinyfont::kGlyphHeight * s;
    fill(pixels, width, height, l.box, kFace);
    outline(pixels, width, height, l.box, s, kFrame);
    fill(pixels, width, height, l.captionBar, kCaptionBar);
    const int captionTop = l.captionBar.top + (l.captionBar.bottom - l.captionBar.top - glyphHeight) / 2;
    tinyfont::drawText(pixels, width, height, l.captionBar.left + 3 * s, captionTop, box.caption.c_str(), kCaptionText, s);
    // Must equal the line height used in `layoutMessageBox`, or the lines would not fill `l.text`.
    const int lineHeight = (tinyfont::kGlyphHeight + 3) * s;
    for (size_t i = 0; i < l.lines.size(); ++i)
        tinyfont::drawText(pixels, width, height, l.text.left, l.text.top + static_cast<int>(i) * lineHeight,
                           l.lines[i].c_str(), kText, s);
    outline(pixels, width, height, l.button, s, kFrame);
    const int okWidth = tinyfont::textWidth("OK") * s;
    tinyfont::drawText(pixels, width, height, (l.button.left + l.button.right - okWidth) / 2,
                       l.button.top + (l.button.bottom - l.button.top - glyphHeight) / 2, "OK", kText, s);
}

// The pointer's place in a mouse message, in the picture's pixels: the picture is shown scaled to
// the client area.
bool pointInPicture(const WindowBoxes& w, LPARAM lParam, int& x, int& y) {
    // The client area is mapped onto the whole picture. With a client 1280 wide and a picture 640
    // wide, x = 400 maps to 200. The products are taken in 64 bits. Answers false before any
    // picture has been framed, so no click can hit OK then.
    RECT client{};
    if (!GetClientRect(w.window, &client) || client.right <= 0 || client.bottom <= 0 || w.pictureWidth <= 0) return false;
    x = static_cast<int>(static_cast<int64_t>(GET_X_LPARAM(lParam)) * w.pictureWidth / client.right);
    y = static_cast<int>(static_cast<int64_t>(GET_Y_LPARAM(lParam)) * w.pictureHeight / client.bottom);
    return true;
}

// Press tracking is cleared so that a press made for the answered box cannot answer the next one.
void answer(WindowBoxes& w) {
    w.boxes.pop_front();
    // What the window shows changed with no new frame of the game's: the next is shown whole.
    notifyWindowChanged(w.window);
    w.buttonTaken = false;
    w.buttonOnOk = false;
    w.keysDown.clear();
}

// The layout is computed again at the size of the last framed picture, so the test matches the
// button as `draw` placed it.
bool onButton(WindowBoxes& w, LPARAM lParam) {
    int x = 0;
    int y = 0;
    if (!pointInPicture(w, lParam, x, y)) return false;
    const StandingBox& front = w.boxes.front();
    return inside(layoutMessageBox(w.pictureWidth, w.pictureHeight, front.text.c_str(), front.caption.c_str()).button, x, y);
}

bool answersKey(WPARAM key) { return key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE; }

}  // namespace

MessageBoxLayout layoutMessageBox(int width, int height, const char* text, const char* caption) {
    MessageBoxLayout l;
    // Twice the size from 640 x 400 up, else the font's own size.
    const int s = width >= 640 && height >= 400 ? 2 : 1;
    l.scale = s;
    const int advance = tinyfont::kAdvance * s;
    const int pad = 8 * s;
    // At least one column, so `wrap` always makes progress, even on a very narrow picture.
    const int columns = std::max(1, std::min(kMostColumns, (width - 4 * pad) / advance));
    l.lines = wrap(text, columns);
    size_t longest = 0;
    for (const std::string& line : l.lines) longest = std::max(longest, line.size());
    const int textWidth = static_cast<int>(longest) * advance;
    const int captionWidth = tinyfont::textWidth(caption) * s + 6 * s;
    const int buttonWidth = 50 * s;
    const int buttonHeight = 16 * s;
    const int captionHeight = 12 * s;
    const int lineHeight = (tinyfont::kGlyphHeight + 3) * s;
    // The box is as wide as the widest of the text, the caption and the button, plus padding on
    // both sides.
    const int inner = std::max({textWidth, captionWidth, buttonWidth});
    const int boxWidth = inner + 2 * pad;
    const int textHeight = static_cast<int>(l.lines.size()) * lineHeight;
    // For one line at s = 2, this is 2 + 24 + 16 + (kGlyphHeight + 3) * 2 + 16 + 32 + 16.
    const int boxHeight = s + captionHeight + pad + textHeight + pad + buttonHeight + pad;
    // Centred on the picture. For a box wider than the picture, left is negative, and `fill` cuts
    // it off.
    l.box = rect((width - boxWidth) / 2, (height - boxHeight) / 2, boxWidth, boxHeight);
    l.captionBar = rect(l.box.left + s, l.box.top + s, boxWidth - 2 * s, captionHeight);
    l.text = rect(l.box.left + pad, l.captionBar.bottom + pad, textWidth, textHeight);
    l.button = rect(l.box.left + (boxWidth - buttonWidth) / 2, l.text.bottom + pad, buttonWidth, buttonHeight);
    return l;
}

void showMessageBoxInWindow(HWND window, const char* text, const char* caption) {
    const char* t = text ? text : "";
    const char* c = caption ? caption : "";
    // A window that is not a live window is replaced by the default one, which may be null.
    if (!window || !IsWindow(window)) window = windowbox::defaultWindow();
    const Backend* backend = currentBackend();
    if (!window || messageBoxHooked() || !backend || !backend->hasDisplay()) {
        // Said and answered there: by the hook; with no frames to hold, by the player; and with
        // nobody to see the window, at once (a box standing there would take a script's input).
        MessageBoxA(window, t, c, MB_OK);
        return;
    }
    // Every box shown in a window is also written to standard error as "[caption] text".
    std::fprintf(stderr, "[%s] %s\n", c, t);
    std::fflush(stderr);
    auto& all = standing();
    // The window's entry is created the first time a box is shown in it.
    auto it = std::find_if(all.begin(), all.end(), [window](const WindowBoxes& w) { return w.window == window; });
    if (it == all.end()) {
        all.push_back(WindowBoxes{});
        all.back().window = window;
        it = all.end() - 1;
    }
    // Returns before `notifyWindowChanged`, since a repeated box changes nothing that is shown.
    for (const StandingBox& b : it->boxes)
        if (b.text == t && b.caption == c) return;
    it->boxes.push_back(StandingBox{t, c});
    // Makes the next picture get drawn whole, since the box now covers part of it.
    notifyWindowChanged(window);
}

int messageBoxesStandingIn(HWND window) {
    const WindowBoxes* w = boxesOf(window);
    return w ? static_cast<int>(w->boxes.size()) : 0;
}

namespace windowbox {

// The copy is made row by row because the source pitch may be larger than width * 4. The caller's
// pixels are never drawn on, and only the front box is drawn.
const uint32_t* framed(HWND window, const uint32_t* pixels, int width, int height, int& pitchBytes) {
    WindowBoxes* w = boxesOf(window);
    if (!w) return pixels;
    const size_t row = static_cast<size_t>(width);
    w->picture.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&w->picture[static_cast<size_t>(y) * row],
                    reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitchBytes),
                    row * 4);
    w->pictureWidth = width;
    w->pictureHeight = height;
    draw(w->picture.data(), width, height, w->boxes.front());
    pitchBytes = width * 4;
    return w->picture.data();
}

bool takes(const MSG& msg) {
    WindowBoxes* w = boxesOf(msg.hwnd);
    if (!w) return false;
    switch (msg.message) {
    // Any left press is taken while a box stands, on OK or elsewhere. `buttonOnOk` records which.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        w->buttonTaken = true;
        w->buttonOnOk = onButton(*w, msg.lParam);
        return true;
    case WM_LBUTTONUP:
        // A release of a press made before the box came is the window's.
        if (!w->buttonTaken) return false;
        // A press on OK that is dragged off before release is taken without answering, and so is a
        // press made elsewhere.
        if (w->buttonOnOk && onButton(*w, msg.lParam)) {
            answer(*w);
        } else {
            w->buttonTaken = false;
            w->buttonOnOk = false;
        }
        return true;
    // These presses are taken so the window never sees them, but they do not answer the box. Mouse
    // moves fall to the default case and reach the window.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_CHAR:
    case WM_SYSCHAR:
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key held since before the box came repeats: it is no answer.
        if ((static_cast<uint32_t>(msg.lParam) & (1u << 30)) == 0) w->keysDown.insert(msg.wParam);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // A key that went down before the box came has its release passed to the window.
        if (w->keysDown.erase(msg.wParam) == 0) return false;
        // Keys other than Enter, Space and Escape have their releases taken but leave the box
        // standing.
        if (answersKey(msg.wParam)) answer(*w);
        return true;
    default:
        return false;
    }
}

// Drops the window's whole entry: its boxes, its press state and its picture copy.
void forget(HWND window) {
    auto& all = standing();
    all.erase(std::remove_if(all.begin(), all.end(), [window](const WindowBoxes& w) { return w.window == window; }),
              all.end());
}

}  // namespace windowbox

}  // namespace platform
