// A headless engine with a window and a small frame buffer, for the catalogue session tests.
#pragma once

#include <memory>

#include "engine/Engine.h"
#include "tests/lib/BindingFixture.h"

class SessionTest : public BindingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr int kWidth = 8;
    static constexpr int kHeight = 6;
    std::unique_ptr<Engine> engine_;
    HWND window_ = nullptr;
};

// The game's own window procedure in these tests: it counts what reaches it.
extern int g_gameProcCalls;
LRESULT gameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
