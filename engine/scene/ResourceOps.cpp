// The links that a release must break so that nothing points at a destroyed object.
#include "engine/scene/ResourceOps.h"

#include "engine/anim/Anim.h"
#include "engine/base/PtrArray.h"
#include "engine/scene/NodeRegistry.h"
#include "engine/scene/SceneHost.h"
#include "engine/text/Font.h"
#include "engine/scene/Instance.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"

namespace {

// A font drops a pointer only when the object going is a sprite, the only kind a font keeps as a
// sheet.
void forgetFontLinks(Font* font, Resource* node) {
    if (!font) return;
    if (node->getType() == kTypeSprite) font->dropSheet(static_cast<Sprite*>(node));
}

}  // namespace

void forgetLinks(SceneHost& host, Resource* node) {
    if (!node) return;
    host.dropOwnLinks(node);
    for (AnimEvent& ev : host.animEvents())
        if (ev.node == node || ev.anim == node) ev = AnimEvent{nullptr, nullptr, ev.playIndex, ev.finished};
    const int type = node->getType();
    // Every type except these six counts as something an instance may hold as a shape: a sprite
    // gives true, a font false.
    const bool isShape = type != kTypeFont && type != kTypeAnim && type != kTypeImage && type != kTypeSound &&
                         type != kTypeMusic && type != kTypeConfigStore;
    // Each other listed object first runs its own forgetLink, then the drop for its type below;
    // the object itself is skipped.
    for (int32_t i = 0; i < host.allNodes().count(); ++i) {
        Resource* other = host.allNodes().get<Resource>(i);
        if (other == node) continue;
        other->forgetLink(node);
        switch (other->getType()) {
        case kTypeAnim:
            static_cast<Anim*>(other)->stopNode(node);
            break;
        case kTypeInstance:
            if (isShape) static_cast<Instance*>(other)->removeShape(static_cast<Shape*>(node));
            break;
        case kTypeText: {
            Text* text = static_cast<Text*>(other);
            // A text loses its font when that font is the object going, and, through
            // forgetFontLinks, its font's sheet when a sprite is going.
            if (type == kTypeFont) text->dropFont(static_cast<Font*>(node));
            // A text's own font is in no list: its sheet is looked after here.
            forgetFontLinks(text->font(), node);
            break;
        }
        case kTypeFont:
            // A listed font drops its sheet pointer when that sheet is the sprite going.
            forgetFontLinks(static_cast<Font*>(other), node);
            break;
        default:
            break;
        }
    }
}
