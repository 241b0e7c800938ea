// Pacing the food pops at the end of a level.
#include "game/play/GameMessages.h"

#include "engine/Engine.h"
#include "game/board/FoodItem.h"

void popRemainingFood(Engine& engine, const std::vector<FoodItem*>& food) {
    float delay = 0.0f;
    for (size_t i = 0; i < food.size(); ++i) {
        if (!food[i]->isVisible()) continue;
        engine.postMessage(kMsgPopFood, static_cast<int>(i), delay);
        delay += kFoodPopSpacing;
    }
    engine.postMessage(kMsgEndLevel, 0, delay + kEndAfterLastPop);
}
