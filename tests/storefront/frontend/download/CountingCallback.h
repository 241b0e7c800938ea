// A download worker's callback that counts its runs, for the tests that tell its outcomes apart.
#pragma once

#include "storefront/toolkit/controls/CJButton.h"

class CountingCallback : public CJButtonCallback {
public:
    explicit CountingCallback(int& calls) : m_calls(calls) {}
    void Invoke(CJWindow*) override { ++m_calls; }

private:
    int& m_calls;
};
