// Text nodes: layout, drawing with the caret, editing and the ".atx" reader.
#include "engine/text/TextNode.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/listener/ScreenListener.h"
#include "engine/files/ResourcePaths.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneState.h"
#include "engine/text/Font.h"
#include "engine/scene/Image.h"
#include "engine/raster/Raster.h"
#include "engine/base/Reports.h"
#include "engine/scene/ResourceOps.h"
#include "engine/scene/Sprite.h"
#include "engine/base/TextScanner.h"
#include "engine/files/SceneFiles.h"

namespace {

// A float position as a whole pixel: truncated, held inside the int range, 0 for no number.
int toPixel(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Half a line width as the layout takes it: the width read as unsigned, halved by integer division.
int64_t halfWidth(int width) { return static_cast<int64_t>(static_cast<uint32_t>(width) / 2u); }

}  // namespace

Text::Text(SceneHost* host) : Shape(host) {}

Text::~Text() {
    if (ownsFont_ && font_) {
        Font* f = font_;
        font_ = nullptr;
        f->clear();
        delete f;
    }
    text_.setWide(u"");
    editChars_.setWide(u"");
}

void Text::clear() {
    Font* f = font_;
    const bool owned = ownsFont_;
    font_ = nullptr;
    ownsFont_ = false;
    if (owned && f) {
        // Other nodes given this font through textSetFont let go before it is destroyed.
        if (host_) forgetLinks(*host_, f);
        f->clear();
        delete f;
    }
}

void Text::setFont(Font* font) {
    // The node's own font, set again, stays its own so that it is still freed with the node.
    if (font == font_) return;
    Font* old = font_;
    const bool owned = ownsFont_;
    font_ = font;
    ownsFont_ = false;
    if (owned && old) {
        if (host_) forgetLinks(*host_, old);
        old->clear();
        delete old;
    }
}

void Text::dropFont(const Font* font) {
    if (font && font_ == font && !ownsFont_) font_ = nullptr;
}

void Text::setText(const char16_t* text) { text_.setWide(text ? text : u""); }

void Text::layout(const char16_t* s, int x0, int y0, bool drawGlyphs, int& penX, int& penY) const {
    penX = x0;
    penY = y0;
    if (!font_) return;
    Image* sheet = nullptr;
    if (drawGlyphs && font_->sheet()) sheet = font_->sheet()->currentFrame();
    const int length = wideLength(s);
    const int64_t lineHeight = font_->lineHeight_;
    int64_t x = x0;
    int64_t y = y0;
    auto place = [&](char16_t c) {
        const Glyph* g = font_->glyph(c);
        // A pen far outside any display draws nothing (and keeps the blit's sums in range).
        constexpr int64_t kFar = int64_t{1} << 24;
        if (!sheet || !g || !host_ || x < -kFar || x > kFar || y < -kFar || y > kFar) return;
        // Glyph fields come from "fontSetGlyph*" and ".fnt" files unchecked; far outside any sheet
        // they draw nothing, and the blit's sums of them stay inside an int.
        auto far = [&](int v) { return v < -kFar || v > kFar; };
        if (far(g->x) || far(g->y) || far(g->width) || far(g->height) || far(g->offset)) return;
        blitGlyph(host_->rasterTarget(), sheet, toPixel(static_cast<double>(x)), toPixel(static_cast<double>(y)), g->x, g->y,
                  g->width, g->height, g->offset);
    };
    if (justify_ == kRight) {
        for (int i = length - 1; i >= 0; --i) {
            if (s[i] == 10) {
                x = x0;
                y += lineHeight;
            } else {
                x -= font_->advance(s[i]);
                place(s[i]);
            }
        }
    } else if (justify_ == kCentre) {
        x = x0 - halfWidth(font_->lineWidth(s, 0));
        for (int i = 0; i < length; ++i) {
            if (s[i] == 10) {
                y += lineHeight;
                x = x0 - halfWidth(font_->lineWidth(s, i + 1));
            } else {
                place(s[i]);
                x += font_->advance(s[i]);
            }
        }
    } else {
        for (int i = 0; i < length; ++i) {
            if (s[i] == 10) {
                x = x0;
                y += lineHeight;
            } else {
                place(s[i]);
                x += font_->advance(s[i]);
            }
        }
    }
    penX = toPixel(static_cast<double>(x));
    penY = toPixel(static_cast<double>(y));
}

void Text::penPosition(int count, float& x, float& y) const {
    FixedString prefix = text_;
    const int length = prefix.length();
    const int n = count < 0 ? 0 : (count > length ? length : count);
    prefix.wideBuffer()[n] = 0;
    int px = 0, py = 0;
    layout(prefix.wide(), toPixel(posX_), toPixel(posY_), false, px, py);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

void Text::draw() {
    if (!host_) return;
    host_->selectRoutines(blend_);
    for (int c = 0; c < 4; ++c) host_->scene().globalColor[c] = world_.color[c];
    // The caret shows for the second half of every second. The clock is read for a caret alone:
    // a text without one does not move with the display's time.
    const double halfSeconds = editEnabled_ ? std::trunc(2.0 * host_->time()) : 0.0;
    const bool caret = editEnabled_ && std::isfinite(halfSeconds) && std::fmod(std::fabs(halfSeconds), 2.0) == 1.0;
    char16_t shown[FixedString::kUnits];
    if (caret)
        concatStrings(shown, text_.wide(), u"_");
    else
        concatStrings(shown, text_.wide(), u"");
    int px = 0, py = 0;
    layout(shown, toPixel(world_.matrix.m[12]), toPixel(world_.matrix.m[13]), true, px, py);
}

void Text::enableEdit(bool on) {
    if (editEnabled_ && !on) {
        editEnabled_ = false;
        if (host_ && host_->listener()) host_->listener()->onTextEditDone(this);
        return;
    }
    editEnabled_ = on;
}

void Text::input(int code) {
    if (!editEnabled_) return;
    char16_t* buffer = text_.wideBuffer();
    const int length = text_.length();
    if (code == 8) {
        if (length > 0) buffer[length - 1] = 0;
        return;
    }
    if (code == 13 || code == 27) {
        enableEdit(false);
        return;
    }
    if (code <= 0 || code > 0xFFFF || length >= FixedString::kMaxChars) return;
    bool accepted = false;
    for (const char16_t* p = editChars_.wide(); *p; ++p)
        if (*p == code) accepted = true;
    if (!accepted) return;
    buffer[length] = static_cast<char16_t>(code);
    buffer[length + 1] = 0;
    if (font_ && static_cast<int64_t>(font_->textWidth(buffer)) > static_cast<int64_t>(maxWidth_)) buffer[length] = 0;
}

void Text::load(const char* name) {
    std::vector<uint8_t> bytes;
    std::string path;
    if (!readTyped(ResourceKind::Text, name, bytes, path)) {
        // A read cut short by a stop signal is no missing file.
        if (!resourceReadsCancelled()) debugPrint("Unable to locate text file %s.", path.c_str());
        setName(name);
        return;
    }
    parse(bytes.data(), bytes.size(), name);
}

bool Text::parse(const uint8_t* data, size_t size, const char* name) {
    TextScanner in(data, size);
    std::string word;
    if (!in.readWord(word)) {
        debugPrint("Text %s: empty file", name ? name : "");
        setName(name);
        return false;
    }
    setName(word.c_str());
    float red = color_[2], green = color_[1], blue = color_[0], alpha = color_[3];
    float* fields[] = {&posX_, &posY_, &depth_, &angle_, &scaleX_, &scaleY_, &visible_, &red, &green, &blue, &alpha};
    for (float* f : fields)
        if (!in.readFloat(*f)) return false;
    color_[0] = blue;
    color_[1] = green;
    color_[2] = red;
    color_[3] = alpha;
    if (!in.readWord(word)) return false;
    blend_ = parseBlendMode(word.c_str());
    if (!in.readWord(word)) return false;
    Font* font = new Font(host_);
    font->load(word.c_str());
    setFont(font);
    ownsFont_ = true;
    if (!in.readWord(word)) return false;
    if (namesEqual(word.c_str(), "right"))
        justify_ = kRight;
    else if (namesEqual(word.c_str(), "center"))
        justify_ = kCentre;
    else
        justify_ = kLeft;
    if (!in.readWord(word)) return false;
    widenInto(text_.wideBuffer(), FixedString::kUnits, word.c_str());
    return true;
}

void textNodesChar(SceneState& scene, int code) {
    // Ending an edit calls the listener, which may release nodes: the count is read every time.
    PtrArray& texts = scene.texts;
    for (int32_t i = 0; i < texts.count(); ++i) {
        Text* t = texts.get<Text>(i);
        if (t->editEnabled_) t->input(code);
    }
}
