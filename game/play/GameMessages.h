// The game's own message numbers, carried by the engine's posted and sent messages, and the
// paced sequence that pops the foods left when time runs out.
#pragma once

#include <vector>

class Engine;
class FoodItem;

enum GameMessage : int {
    kMsgTitleLogo = 500,
    kMsgSpawnFood = 501,
    kMsgCreatureArrived = 502,
    kMsgCreatureStep = 503,
    kMsgPopFood = 504,
    kMsgEndLevel = 505,
    kMsgTypeWinText = 506,
    kMsgFirework = 507,
    kMsgChomperBounce = 508,
    kMsgEffectDone = 515,
};

// Seconds between two food pops, and from the last pop to the level's end.
constexpr float kFoodPopSpacing = 0.1f;
constexpr float kEndAfterLastPop = 1.0f;

// Posts one pop per visible food (its list index as the parameter), 0.1 s apart from now, then the
// level's end 1.0 s after the last.
void popRemainingFood(Engine& engine, const std::vector<FoodItem*>& food);
