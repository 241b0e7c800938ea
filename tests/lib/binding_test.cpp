// Binding the library through dlopen: success, a missing file, each missing export, the library's
// own refusal, shutdown, and the wrappers' answers while the library is not there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/OmbriskApi.h"
#include "lib/om_apifunctions.h"
#include "tests/lib/BindingFixture.h"

namespace {

// The test below depends on this order for its first two entries. When entry i is missing, the
// version string has been asked only if i > 0 and the version number only if i > 1. Each name also
// picks the fake library built without that export, "fake_ombrisk_no_" plus the name.
constexpr const char* kExports[] = {
    "omdll_GetDLLVersionAsString", "omdll_GetDLLVersionAsInt",       "omdll_Initialize",
    "omdll_ShutDown",              "omdll_EnterMenuSession",         "omdll_IsTheMenuSessionComplete",
    "omdll_DrawNextFrameIntoBuffer", "omdll_GetNumberOfRectsToUpdate", "omdll_GetUpdateRect",
    "omdll_HandleWindowsMessage",  "omdll_SetPalette",               "omdll_GetValueAsString",
    "omdll_GetValueAsInt",         "omdll_GetValueAsFloat",          "omdll_IsASystemUpdateRequired",
    "omdll_GetLastErrorInformation",
};

}  // namespace

// The fixture's initialize() passes library version 6, application 1234, name "Pelmo", channel 77,
// price 19.95 and debug flag 0. The fake records each one, so this checks that every argument
// arrives unchanged and in its own place.
TEST_F(BindingTest, BindsInitialisesAndShutsDownInOrder) {
    installLibrary("fake_ombrisk");
    EXPECT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_TRUE(ombinding::isBound());
    EXPECT_EQ(ombinding::libraryFolder(), lib_);
    EXPECT_EQ(ombinding::lastError(), nullptr);
    EXPECT_EQ(control_.versionStringCalls, 1);
    EXPECT_EQ(control_.versionIntCalls, 1);
    EXPECT_EQ(control_.lastLibVersion, 6);
    EXPECT_EQ(control_.lastApplicationId, 1234);
    EXPECT_STREQ(control_.lastName, "Pelmo");
    EXPECT_EQ(control_.lastChannelId, 77);
    EXPECT_FLOAT_EQ(control_.lastPrice, 19.95f);
    EXPECT_EQ(control_.lastDebugBuild, 0);

    OM_ShutDown();
    EXPECT_FALSE(ombinding::isBound());
    // `calls` is the fake's log of export names, each followed by a space. The exact string proves
    // that both version exports are asked before Initialize, and that nothing but ShutDown is
    // called after it.
    EXPECT_STREQ(control_.calls, "GetDLLVersionAsString GetDLLVersionAsInt Initialize ShutDown ");
    // `boxes_` gathers every message box the binding raises; a clean bind and shutdown raises
    // none.
    EXPECT_TRUE(boxes_.empty());
}

// No library is installed here, so the load fails. The binding still counts as started but not
// bound, so later wrappers take the unbound path rather than the "call OM_Initialize first" report
// (see the test that checks this below).
TEST_F(BindingTest, MissingLibraryFileGivesCode3AndCallsNothingLater) {
    EXPECT_EQ(initialize(), OM_ERROR_CODE_DLL_NOT_FOUND);
    EXPECT_FALSE(ombinding::isBound());
    EXPECT_TRUE(ombinding::isStarted());
    ASSERT_NE(ombinding::lastError(), nullptr);
    EXPECT_STREQ(ombinding::lastError(),
                 "The Ombrisk.dll file could not be loaded. If could be corrupted or in the wrong location. The "
                 "correct location is within the \"Ombrisk\" subfolder which should be in the same folder as the "
                 "application's exe file.");
    // Shutting down after a failed load must not reach any export, so the log stays empty.
    OM_ShutDown();
    EXPECT_STREQ(control_.calls, "");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(BindingTest, EachMissingExportGivesCode5AndItsName) {
    // Each pass resets the binding and replaces the control record, so call counts from the
    // previous export's library cannot leak into this one.
    for (int i = 0; i < static_cast<int>(std::size(kExports)); ++i) {
        SCOPED_TRACE(kExports[i]);
        ombinding::resetForTesting();
        control_ = FakeControl{};
        installLibrary(std::string("fake_ombrisk_no_") + kExports[i]);
        EXPECT_EQ(initialize(), OM_ERROR_CODE_LINK_FAILED);
        EXPECT_FALSE(ombinding::isBound());
        ASSERT_NE(ombinding::lastError(), nullptr);
        EXPECT_EQ(std::string(ombinding::lastError()),
                  std::string("Could not link to '") + kExports[i] + "' function within the dll.");
        // The version exports are asked as soon as each is bound, never later.
        EXPECT_EQ(control_.versionStringCalls, i == 0 ? 0 : 1);
        EXPECT_EQ(control_.versionIntCalls, i <= 1 ? 0 : 1);
        // Whichever export is missing, Initialize is never reached, and OM_ShutDown afterwards
        // does not call the library's ShutDown either.
        EXPECT_EQ(control_.initializeCalls, 0);
        OM_ShutDown();
        EXPECT_EQ(control_.shutDownCalls, 0);
    }
}

// The fake's Initialize is scripted to answer 5 and then 6. Each answer comes back unchanged from
// initialize(), the binding is left unbound with no error text of its own, and the library's
// ShutDown is not called later.
TEST_F(BindingTest, LibraryRefusalIsPassedOnAndFreesTheLibrary) {
    for (int16_t answer : {int16_t(5), int16_t(6)}) {
        SCOPED_TRACE(answer);
        ombinding::resetForTesting();
        control_ = FakeControl{};
        control_.initializeResult = answer;
        installLibrary("fake_ombrisk");
        EXPECT_EQ(initialize(), answer);
        EXPECT_FALSE(ombinding::isBound());
        EXPECT_EQ(ombinding::lastError(), nullptr);
        OM_ShutDown();
        EXPECT_EQ(control_.shutDownCalls, 0);
    }
}

// A null name reaches the library as null, not as an empty string, and debug flag 1 is passed
// through. initializesThisLoad comes from the fake's own global, which starts at zero on each
// load. initializeCalls lives in the test's record. Seeing 1 and 2 after the reload therefore
// shows the library really was unloaded and loaded again.
TEST_F(BindingTest, ANullNameIsPassedOnAndTheFreshLoadStartsOver) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(OM_Initialize(1, nullptr, 2, 0.0f, 1), OM_ERROR_CODE_NONE);
    EXPECT_TRUE(control_.lastNameWasNull);
    EXPECT_EQ(control_.lastDebugBuild, 1);
    EXPECT_EQ(control_.initializesThisLoad, 1);
    OM_ShutDown();
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    // The library was really unloaded: its own count starts again.
    EXPECT_EQ(control_.initializesThisLoad, 1);
    EXPECT_EQ(control_.initializeCalls, 2);
    OM_ShutDown();
}

// Before any initialise, each wrapper raises the usage box once and still answers its fallback:
// the default 7, "complete" as true, and "not handled" as false. Three calls give three boxes.
TEST_F(BindingTest, WrappersBeforeInitialiseReportUsageAndGoOn) {
    EXPECT_EQ(OM_GetValueAsInt("answer", 7), 7);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Must call OM_Initialize before any other API function.");
    EXPECT_EQ(boxes_[0].caption, "Error In Ombrisk API Usage");
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_MOUSEMOVE, 0, 0));
    EXPECT_EQ(boxes_.size(), 3u);
}

TEST_F(BindingTest, EveryWrapperBeforeInitialiseReportsUsageOnce) {
    // A known pattern, so any write by a draw wrapper would show up in the check below.
    uint32_t pixel = 0x12345678u;
    uint8_t palette[OM_PALETTE_BYTES] = {3};
    const struct {
        const char* name;
        void (*call)(uint32_t* pixel, const uint8_t* palette);
        // The unbound library adds its own box after the usage one.
        const char* secondCaption;
    } cases[] = {
        {"OM_ShutDown", [](uint32_t*, const uint8_t*) { OM_ShutDown(); }, nullptr},
        {"OM_EnterMenuSession",
         [](uint32_t*, const uint8_t*) { EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE); },
         "Application Error"},
        {"OM_IsTheMenuSessionComplete", [](uint32_t*, const uint8_t*) { EXPECT_TRUE(OM_IsTheMenuSessionComplete()); },
         nullptr},
        {"OM_DrawNextFrameIntoBuffer",
         [](uint32_t* p, const uint8_t*) { OM_DrawNextFrameIntoBuffer(p, 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL); },
         nullptr},
        {"OM_HandleWindowsMessage",
         [](uint32_t*, const uint8_t*) { EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_LBUTTONDOWN, 0, 0)); },
         nullptr},
        {"OM_SetPalette", [](uint32_t*, const uint8_t* pal) { OM_SetPalette(pal); }, nullptr},
        {"OM_GetValueAsInt", [](uint32_t*, const uint8_t*) { EXPECT_EQ(OM_GetValueAsInt("answer", -4), -4); }, nullptr},
    };
    // Resetting before each case makes the binding "never started" again. Clearing the boxes ties
    // the one usage box (two for OM_EnterMenuSession) to this call alone, OM_ShutDown included.
    for (const auto& c : cases) {
        ombinding::resetForTesting();
        boxes_.clear();
        c.call(&pixel, palette);
        ASSERT_EQ(boxes_.size(), c.secondCaption ? 2u : 1u) << c.name;
        EXPECT_EQ(boxes_[0].text, "Must call OM_Initialize before any other API function.") << c.name;
        EXPECT_EQ(boxes_[0].caption, "Error In Ombrisk API Usage") << c.name;
        if (c.secondCaption) EXPECT_EQ(boxes_[1].caption, c.secondCaption) << c.name;
        EXPECT_EQ(pixel, 0x12345678u) << c.name;
        EXPECT_STREQ(control_.calls, "") << c.name;
    }
}

// After a failed load, only OM_EnterMenuSession raises a box, and it still answers no error. The
// other wrappers silently return their fallbacks, leave the pixel untouched and log no export.
TEST_F(BindingTest, UnboundWrappersNeverCallIntoTheLibrary) {
    EXPECT_EQ(initialize(), OM_ERROR_CODE_DLL_NOT_FOUND);
    uint32_t pixel = 0;
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Application Error");
    EXPECT_EQ(boxes_[0].text, "This application appears to be become corrupted and must be reinstalled.");
    OM_DrawNextFrameIntoBuffer(&pixel, 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_LBUTTONDOWN, 0, 0));
    EXPECT_EQ(OM_GetValueAsInt("answer", 7), 7);
    uint8_t palette[OM_PALETTE_BYTES] = {9};
    OM_SetPalette(palette);
    EXPECT_EQ(pixel, 0u);
    EXPECT_STREQ(control_.calls, "");
}

// GetValueAsInt shows the library's answer is used: the fake answers 42 for "answer" and the
// caller's default for any other name. The session is not complete because the fake's Enter marks
// it active.
TEST_F(BindingTest, BoundWrappersForwardTheirValues) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_EQ(OM_GetValueAsInt("answer", 7), 42);
    EXPECT_EQ(OM_GetValueAsInt("other", 7), 7);
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200), OM_ERROR_CODE_NONE);
    EXPECT_EQ(control_.lastMenuType, OM_MENU_TYPE_REFERRAL);
    EXPECT_EQ(control_.lastWidth, 320);
    EXPECT_EQ(control_.lastHeight, 200);
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());

    uint8_t palette[OM_PALETTE_BYTES];
    for (int i = 0; i < OM_PALETTE_BYTES; ++i) palette[i] = static_cast<uint8_t>(i);
    OM_SetPalette(palette);
    // The same address must reach the library, so the palette is forwarded, not copied.
    EXPECT_EQ(control_.lastPalette, palette);
    OM_SetPalette(nullptr);  // the library's to report; the binding must not read it
    EXPECT_EQ(control_.paletteCalls, 2);
    EXPECT_TRUE(boxes_.empty());
    OM_ShutDown();
}

// The game's frames ask the library to prepare a visit at the display's size until it says it is
// done for that size; a size that changes (a window resized, full screen) asks again, since what
// depends on the size must be made again; a visit asks nothing meanwhile.
TEST_F(BindingTest, ThePreparationIsAskedUntilDoneForTheDisplaySizeAndAgainForAnother) {
    // OM_PrepareAhead reaches the fake's ombrisk_PrepareVisit. With two shares left, the fake
    // answers 1, 1, then 0. After that 0 the binding stops asking for 640x480: five asks make only
    // three calls, and the last two answer false without calling.
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.prepareSharesLeft = 2;
    // Two shares said more was left, the third that all was ready; the game is told so (it keeps
    // its frames coming meanwhile).
    const bool answers[5] = {OM_PrepareAhead(640, 480), OM_PrepareAhead(640, 480), OM_PrepareAhead(640, 480),
                             OM_PrepareAhead(640, 480), OM_PrepareAhead(640, 480)};
    EXPECT_TRUE(answers[0]);
    EXPECT_TRUE(answers[1]);
    EXPECT_FALSE(answers[2]);
    EXPECT_FALSE(answers[3]);
    EXPECT_FALSE(answers[4]);
    EXPECT_EQ(control_.prepareCalls, 3);
    EXPECT_EQ(control_.lastPrepareWidth, 640);
    EXPECT_EQ(control_.lastPrepareHeight, 480);
    EXPECT_GT(control_.lastPrepareBudget, 0);
    struct Step {
        int32_t width;
        int32_t height;
        int calls;
    };
    // 800x600 is a new size and costs one call (4). The fake's shares are used up, so it answers
    // done at once, and the repeat costs nothing. Being done for 800x600 does not carry back, so
    // 640x480 is asked once more (5).
    const Step steps[] = {{800, 600, 4}, {800, 600, 4}, {640, 480, 5}, {640, 480, 5}};
    for (const Step& step : steps) {
        OM_PrepareAhead(step.width, step.height);
        EXPECT_EQ(control_.prepareCalls, step.calls) << step.width << "x" << step.height;
        EXPECT_EQ(control_.lastPrepareWidth, step.width);
        EXPECT_EQ(control_.lastPrepareHeight, step.height);
    }
    // While a session is entered, preparing calls nothing; after shutdown it calls nothing either.
    ASSERT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768), OM_ERROR_CODE_NONE);
    OM_PrepareAhead(1024, 768);
    EXPECT_EQ(control_.prepareCalls, 5);
    OM_ShutDown();
    OM_PrepareAhead(1280, 720);
    EXPECT_EQ(control_.prepareCalls, 5);
}

// The fake ends its session after the first draw and reports a staged update once, after that same
// draw. consumeMessages=1 would make it claim any message it saw. While the update is pending, the
// binding keeps the session open, answers the message as not handled, and forwards nothing
// (messageCount stays 0).
TEST_F(BindingTest, APendingUpdateHoldsTheSessionOpenUntilTheNextDraw) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.completeAfterDraws = 1;
    control_.updateAfterDraws = 1;
    control_.consumeMessages = 1;
    ASSERT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200), OM_ERROR_CODE_NONE);
    uint32_t buffer[4] = {};
    OM_DrawNextFrameIntoBuffer(buffer, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    EXPECT_TRUE(ombinding::isUpdatePending());
    // The library's session is over, but the staged update must be installed first.
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_MOUSEMOVE, 0, 0));
    EXPECT_EQ(control_.messageCount, 0);
    OM_ShutDown();
}
