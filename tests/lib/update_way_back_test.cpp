// A click on the page's way back to the game while the library is away for an install ends the
// visit as Escape does: before the install is ready at once (the update waits for the next visit),
// once it is ready after the install. A click anywhere else is no way back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "lib/UpdateInstall.h"
#include "lib/om_apifunctions.h"
#include "tests/lib/BindingFixture.h"
#include "tests/lib/CaseOps.h"
#include "tests/lib/HoldingOps.h"

namespace {

namespace fs = std::filesystem;

class UpdateWayBack : public BindingTest {
protected:
    uint32_t buffer_[4] = {};
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

TEST_F(UpdateWayBack, AClickOnThePagesWayBackWhileTheLibraryIsAwayEndsTheVisit) {
    const std::vector<uint8_t> newLibrary = readAll(fakeLibraryPath("fake_ombrisk_v2"));
    ASSERT_FALSE(newLibrary.empty());
    const struct {
        const char* name;
        bool installReady;  // the click comes once the install is ready, else while it is made ready
        const char* area;   // what the library says of its way back
        LPARAM press;
        LPARAM release;
        bool leaves;
    } cases[] = {
        {"held: a click on the way back", false, "200,170,300,190", At(250, 180), At(251, 181), true},
        {"held: a click elsewhere", false, "200,170,300,190", At(20, 20), At(20, 20), false},
        {"held: pressed on it, let go elsewhere", false, "200,170,300,190", At(250, 180), At(20, 20), false},
        {"held: a library that shows none", false, "", At(250, 180), At(250, 180), false},
        {"ready: a click on the way back", true, "200,170,300,190", At(299, 189), At(299, 189), true},
        {"ready: a click beside it", true, "200,170,300,190", At(300, 180), At(300, 180), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ombinding::resetForTesting();
        control_ = FakeControl{};
        fs::remove_all(lib_);
        makeFolder(lib_);
        installLibrary("fake_ombrisk");
        stage("Ombrisk.dll", newLibrary);
        std::strncpy(control_.wayBackArea, c.area, sizeof control_.wayBackArea - 1);
        CaseOps<HoldingOps> ops;
        ombinding::setFileOps(&ops);
        ASSERT_TRUE(enterAVisitThatInstallsTheUpdate(buffer_, 16));
        ops.waitUntilReached();
        if (c.installReady) {
            ops.release();
            ombinding::waitForUpdatePreparation();
        }
        EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_LBUTTONDOWN, 0, c.press));
        EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_LBUTTONUP, 0, c.release));
        if (!c.installReady) {
            EXPECT_EQ(OM_IsTheMenuSessionComplete(), c.leaves);
            ops.release();
            ombinding::waitForUpdatePreparation();
        }
        // The draws that install it (or find nothing to install), as the game's loop makes them.
        for (int pass = 0; pass < 2; ++pass) drawThroughSwap(buffer_, 16);
        ombinding::waitForUpdatePreparation();
        if (c.leaves) {
            EXPECT_TRUE(OM_IsTheMenuSessionComplete());
            EXPECT_EQ(control_.enterCalls, 1) << "the visit ended: no session is entered again";
        } else {
            EXPECT_EQ(control_.enterCalls, 2) << "the visit went on in the fresh library";
        }
        if (c.leaves && !c.installReady)
            EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll")) << "the update waits for the next visit";
        if (c.installReady)
            EXPECT_EQ(readAll(lib_ + "Ombrisk.dll"), newLibrary) << "the install is made";
        OM_ShutDown();
    }
}

}  // namespace
