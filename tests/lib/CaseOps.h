// A case's own file operations for the binding's update workers, ended with the case.
#pragma once

#include <gtest/gtest.h>

#include "lib/UpdateFiles.h"
#include "lib/UpdateInstall.h"

// Put in force with setFileOps: at their end every worker of the case is over (a worker keeps the
// operations in force when it started, and one held by the test is let go first), and the real file
// system is back. An assertion that leaves a case early leaves no worker on freed operations.
template <class Ops>
class CaseOps final : public Ops {
public:
    ~CaseOps() override {
        if constexpr (requires(Ops& o) { o.release(); }) this->release();
        EXPECT_TRUE(ombinding::waitForUpdatePreparation()) << "a worker of the case never ended";
        ombinding::setFileOps(nullptr);
    }
};
