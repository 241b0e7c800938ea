// Engine facade: node operations (type and name; playing anims on nodes lives with the anims).
#include "engine/Engine.h"
#include "engine/scene/Resource.h"

int Engine::nodeGetType(Resource* node) { return node ? node->getType() : 0; }

void Engine::nodeSetName(Resource* node, const FixedString& name) {
    if (!node) return;
    FixedString n = name;
    node->setName(n.toNarrow());
}

FixedString Engine::nodeGetName(Resource* node) {
    FixedString out;
    if (node) out.setNarrow(node->getName());
    return out;
}
