// The screens' shared loading left for after the first frame.
#include "game/app/GameShared.h"

void GameShared::setLaterSteps(std::vector<std::function<void()>> steps) {
    laterSteps_ = std::move(steps);
    next_ = 0;
}

bool GameShared::loadLaterStep() {
    if (inStep_ || !laterStepsLeft()) return false;
    inStep_ = true;
    // Counted before it runs: a step is taken once, whatever it asks for meanwhile.
    const size_t n = next_++;
    laterSteps_[n]();
    inStep_ = false;
    return true;
}

void GameShared::finishLoading() {
    while (loadLaterStep()) {
    }
}
