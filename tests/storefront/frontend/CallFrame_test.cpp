// The call frame of the exports: trace lines, usage reports and the answers given after them.
#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "platform/MessageBox.h"
#include "storefront/frontend/ApiCallFrame.h"
#include "storefront/frontend/CKelvaneState.h"

namespace {

// Runs the call with standard error captured and answers what was written.
std::string CapturedOutput(const std::function<void()>& call) {
    // Capture starts before the call, so every trace line and usage report the call writes ends up
    // in the returned text.
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

// Every test here shares the one global state from GetKelvaneState(). Each test starts with debug
// mode 0 and the library marked initialised, so the exports do not add a "Must call OM_Initialize"
// report unless a test clears that flag.
class CallFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each message box as "caption|text" and answers IDOK, so no real box waits for a
        // click while a test runs.
        platform::setMessageBoxHook([this](const char* text, const char* caption, UINT) {
            boxes_.push_back(std::string(caption) + "|" + text);
            return IDOK;
        });
        // With debug mode 0, no trace lines are written and no box is shown, whatever an earlier
        // test set.
        GetKelvaneState().SetDebugMode(0);
        GetKelvaneState().SetInitialised(true);
    }
    // Undoes SetUp, so later tests that use the same global state start with debug off and nothing
    // initialised.
    void TearDown() override {
        GetKelvaneState().SetDebugMode(0);
        GetKelvaneState().SetInitialised(false);
        // The hook captures this, so it is removed here, before the fixture that owns boxes_ is
        // destroyed.
        platform::setMessageBoxHook(nullptr);
    }
    // The boxes shown during the current test, in order, each as "caption|text".
    std::vector<std::string> boxes_;
};

// In trace mode a usage report also shows its box, which the message-box layer echoes to stderr.
TEST_F(CallFrameTest, TraceWritesTheCallLineAndTheFinishedLine) {
    // Each case holds a name for failure messages, a call, and the exact standard error text the
    // call writes in trace mode.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string expected;
    } cases[] = {
        // An empty area builds no session, so the call needs no data to load.
        {"menu session", [] { omdll_EnterMenuSession(1, 800, 0); },
         "DLL call: omdll_EnterMenuSession : 1, 800, 0\n"
         "Error In Ombrisk API Usage: OM_EnterMenuSession: Invalid 'MenuHeightInPixels' parameter.\n"
         "[Error In Ombrisk API Usage] OM_EnterMenuSession: Invalid 'MenuHeightInPixels' parameter.\n"
         "DLL call: omdll_EnterMenuSession - finished.\n"},
        {"no parameters", [] { omdll_GetNumberOfRectsToUpdate(); },
         "DLL call: omdll_GetNumberOfRectsToUpdate\nDLL call: omdll_GetNumberOfRectsToUpdate - finished.\n"},
        {"update rect", [] { omdll_GetUpdateRect(2); },
         "DLL call: omdll_GetUpdateRect : 2\n"
         "Error In Ombrisk API Usage: OM_GetUpdateRect: Invalid 'Index' parameter.\n"
         "[Error In Ombrisk API Usage] OM_GetUpdateRect: Invalid 'Index' parameter.\n"
         "DLL call: omdll_GetUpdateRect - finished.\n"},
        {"int value", [] { omdll_GetValueAsInt("Speed", 7); },
         "DLL call: omdll_GetValueAsInt : Speed, 7\nDLL call: omdll_GetValueAsInt - finished.\n"},
        {"float value", [] { omdll_GetValueAsFloat("Speed", 2.5f); },
         "DLL call: omdll_GetValueAsFloat : Speed, 2.500000\nDLL call: omdll_GetValueAsFloat - finished.\n"},
        {"string value", [] { omdll_GetValueAsString("Colour", "red"); },
         "DLL call: omdll_GetValueAsString : Colour, red\nDLL call: omdll_GetValueAsString - finished.\n"},
        {"palette", [] { omdll_SetPalette(nullptr); },
         "DLL call: omdll_SetPalette : 0x00000000\n"
         "Error In Ombrisk API Usage: OM_SetPalette: Invalid 'pPaletteData' parameter.\n"
         "[Error In Ombrisk API Usage] OM_SetPalette: Invalid 'pPaletteData' parameter.\n"
         "DLL call: omdll_SetPalette - finished.\n"},
        {"window message",
         [] { omdll_HandleWindowsMessage(nullptr, WM_KEYDOWN, 0x1B, 0x10001); },
         "DLL call: omdll_HandleWindowsMessage : 0x00000000, 256, 0x0000001b, 0x00010001\n"
         "DLL call: omdll_HandleWindowsMessage - finished.\n"},
        {"draw",
         [] {
             // The draw is marked as inside a menu only for this call, and the mark is cleared
             // after it, so the next case starts outside a menu.
             GetKelvaneState().SetInMenu(true);
             omdll_DrawNextFrameIntoBuffer(nullptr, 3200, 4, 1, 0, 1);
             GetKelvaneState().SetInMenu(false);
         },
         "DLL call: omdll_DrawNextFrameIntoBuffer : 0x00000000, 3200, 4, 1, 0, 1\n"
         "Error In Ombrisk API Usage: OM_DrawNextFrameIntoBuffer: Invalid 'pDestinationBuffer' parameter.\n"
         "[Error In Ombrisk API Usage] OM_DrawNextFrameIntoBuffer: Invalid 'pDestinationBuffer' parameter.\n"
         "DLL call: omdll_DrawNextFrameIntoBuffer - finished.\n"},
        {"version", [] { omdll_GetDLLVersionAsInt(); },
         "DLL call: omdll_GetDLLVersionAsInt\nDLL call: omdll_GetDLLVersionAsInt - finished.\n"},
        {"update required", [] { omdll_IsASystemUpdateRequired(); },
         "DLL call: omdll_IsASystemUpdateRequired\nDLL call: omdll_IsASystemUpdateRequired - finished.\n"},
    };
    // The expected texts show how arguments are formatted. A float 2.5f becomes 2.500000. The null
    // pointer becomes 0x00000000. WM_KEYDOWN is printed as 256. wParam 0x1B becomes 0x0000001b and
    // lParam 0x10001 becomes 0x00010001. A call with no arguments writes its name with no " : "
    // part.
    for (const auto& c : cases) {
        // Mode 4 is the one that traces. boxes_ is cleared before each case so that boxes from
        // earlier reports do not pile up.
        GetKelvaneState().SetDebugMode(4);
        boxes_.clear();
        EXPECT_EQ(CapturedOutput(c.call), c.expected) << c.name;
    }
}

// Only mode 4 traces. A valid call made in any of these other modes writes nothing at all.
TEST_F(CallFrameTest, OtherDebugModesTraceNothing) {
    for (int mode : {0, 1, 2, 3, 5}) {
        GetKelvaneState().SetDebugMode(mode);
        EXPECT_EQ(CapturedOutput([] { omdll_GetValueAsInt("Speed", 7); }), "") << "mode " << mode;
    }
}

// In debug mode 0, a usage report is the one "Error In Ombrisk API Usage" line, with no box or
// echo. The export still answers a usable value: an empty string instead of null, the default
// value when the name is null, or an error code.
TEST_F(CallFrameTest, UsageReportsAnswerSafeValues) {
    const struct {
        const char* name;
        std::function<void()> call;
        std::string report;
    } cases[] = {
        {"null palette", [] { omdll_SetPalette(nullptr); }, "OM_SetPalette: Invalid 'pPaletteData' parameter."},
        {"null default text",
         [] {
             // A null default value still yields a non-null, empty string that the caller can
             // read.
             const char* answer = omdll_GetValueAsString("Colour", nullptr);
             ASSERT_NE(answer, nullptr);
             EXPECT_STREQ(answer, "");
         },
         "OM_GetValueAsString: Invalid 'DefaultValue' parameter."},
        {"null name",
         [] { EXPECT_EQ(omdll_GetValueAsInt(nullptr, 9), 9); }, "OM_GetValueAsInt: Invalid 'Name' parameter."},
        {"zero width",
         [] {
             // Width 0 is reported before the height is checked, and the refusal leaves the state
             // outside a menu.
             EXPECT_EQ(omdll_EnterMenuSession(1, 0, 600), OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
             EXPECT_FALSE(GetKelvaneState().IsInMenu());
         },
         "OM_EnterMenuSession: Invalid 'MenuWidthInPixels' parameter."},
        {"negative height",
         [] {
             EXPECT_EQ(omdll_EnterMenuSession(1, 640, -1), OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
             EXPECT_FALSE(GetKelvaneState().IsInMenu());
         },
         "OM_EnterMenuSession: Invalid 'MenuHeightInPixels' parameter."},
        {"bad rect index",
         [] {
             // The number of rects is asked for first. The invalid index -1 still yields a rect
             // one pixel wide, never an empty or garbage one.
             omdll_GetNumberOfRectsToUpdate();
             RECT r = omdll_GetUpdateRect(-1);
             EXPECT_EQ(r.right - r.left, 1);
         },
         "OM_GetUpdateRect: Invalid 'Index' parameter."},
    };
    for (const auto& c : cases) {
        // Cleared before each case, so an earlier case cannot leave the in-menu mark behind for
        // the menu session checks.
        GetKelvaneState().SetInMenu(false);
        const std::string out = CapturedOutput(c.call);
        EXPECT_EQ(out, "Error In Ombrisk API Usage: " + c.report + "\n") << c.name;
    }
}

// A default of 0 is reported as invalid, yet it is still returned. -0.0f equals 0.0f under ==, so
// it is reported too. Defaults of 1, -1 and 0.25f pass without any text.
TEST_F(CallFrameTest, DefaultsOfZeroAreReportedAndStillAnswered) {
    const struct {
        const char* name;
        std::function<void()> call;
        std::string output;
    } cases[] = {
        {"int zero", [] { EXPECT_EQ(omdll_GetValueAsInt("Speed", 0), 0); },
         "Error In Ombrisk API Usage: OM_GetValueAsInt: Invalid 'DefaultValue' parameter.\n"},
        {"float zero", [] { EXPECT_EQ(omdll_GetValueAsFloat("Speed", 0.0f), 0.0f); },
         "Error In Ombrisk API Usage: OM_GetValueAsFloat: Invalid 'DefaultValue' parameter.\n"},
        {"float negative zero", [] { EXPECT_EQ(omdll_GetValueAsFloat("Speed", -0.0f), 0.0f); },
         "Error In Ombrisk API Usage: OM_GetValueAsFloat: Invalid 'DefaultValue' parameter.\n"},
        {"int one", [] { EXPECT_EQ(omdll_GetValueAsInt("Speed", 1), 1); }, ""},
        {"int minus one", [] { EXPECT_EQ(omdll_GetValueAsInt("Speed", -1), -1); }, ""},
        {"float small", [] { EXPECT_EQ(omdll_GetValueAsFloat("Speed", 0.25f), 0.25f); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CapturedOutput(c.call), c.output) << c.name;
}

// In mode 0 the report only goes to standard error. In mode 1 the same report also shows one box,
// captioned with the report's heading.
TEST_F(CallFrameTest, UsageReportsShowABoxOnlyInADebugMode) {
    GetKelvaneState().SetDebugMode(0);
    CapturedOutput([] { omdll_SetPalette(nullptr); });
    EXPECT_TRUE(boxes_.empty());
    GetKelvaneState().SetDebugMode(1);
    CapturedOutput([] { omdll_SetPalette(nullptr); });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Error In Ombrisk API Usage|OM_SetPalette: Invalid 'pPaletteData' parameter.");
}

// With the library not initialised, the call still returns its default of 5 after the report. The
// last-error text is then the generic one.
TEST_F(CallFrameTest, BeforeInitialiseEachExportReportsAndRunsItsBody) {
    GetKelvaneState().SetInitialised(false);
    const std::string out = CapturedOutput([] { EXPECT_EQ(omdll_GetValueAsInt("Speed", 5), 5); });
    EXPECT_EQ(out, "Error In Ombrisk API Usage: OM_GetValueAsInt: Must call OM_Initialize before calling this "
                   "function.\n");
    EXPECT_STREQ(omdll_GetLastErrorInformation(), "Extended error information is not available for the last error.");
}

// A library that was never set up has no data to build a menu from: the session is refused with a
// report and a code, and the game goes on (the menu is never left half built).
TEST_F(CallFrameTest, AMenuSessionWithoutASuccessfulInitialiseIsRefused) {
    // "Initialised" with set-up false stands for an initialise that ran but failed, which gives a
    // different report from never initialising.
    const struct {
        const char* name;
        bool initialised;
        std::string report;
    } cases[] = {
        {"before initialise", false, "OM_EnterMenuSession: Must call OM_Initialize before calling this function."},
        {"after a failed initialise", true, "OM_EnterMenuSession: OM_Initialize did not succeed, so no menu can be "
                                            "shown."},
    };
    for (const auto& c : cases) {
        GetKelvaneState().SetInitialised(c.initialised);
        GetKelvaneState().SetSetUp(false);
        // Starts at -1, so the checked value can only be one the export returned.
        int16_t code = -1;
        const std::string out = CapturedOutput([&] { code = omdll_EnterMenuSession(1, 800, 600); });
        EXPECT_EQ(code, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL) << c.name;
        EXPECT_EQ(out, "Error In Ombrisk API Usage: " + c.report + "\n") << c.name;
        EXPECT_FALSE(GetKelvaneState().IsSessionActive()) << c.name;
        EXPECT_FALSE(GetKelvaneState().IsInMenu()) << c.name;
        // With no session, the menu reads as complete and a window message is not handled (0), so
        // the game carries on.
        EXPECT_EQ(omdll_IsTheMenuSessionComplete(), 1) << c.name;
        EXPECT_EQ(omdll_HandleWindowsMessage(nullptr, WM_LBUTTONDOWN, 0, 0), 0) << c.name;
    }
}

// Worked example from the cases: 8193 is one past the largest width accepted, so it is refused,
// and so is INT32_MAX. Width is checked before height, so a bad width is what gets reported.
TEST_F(CallFrameTest, AMenuAreaNoScreenHasIsRefused) {
    const struct {
        const char* name;
        int32_t width, height;
        std::string report;
    } cases[] = {
        {"far too wide", 100000, 600, "OM_EnterMenuSession: Invalid 'MenuWidthInPixels' parameter."},
        {"far too tall", 800, 100000, "OM_EnterMenuSession: Invalid 'MenuHeightInPixels' parameter."},
        {"one past the largest", 8193, 600, "OM_EnterMenuSession: Invalid 'MenuWidthInPixels' parameter."},
        {"the widest int", INT32_MAX, 600, "OM_EnterMenuSession: Invalid 'MenuWidthInPixels' parameter."},
    };
    for (const auto& c : cases) {
        // Set up as after a good start-up: only the size can refuse the call.
        GetKelvaneState().SetSetUp(true);
        int16_t code = -1;
        const std::string out = CapturedOutput([&] { code = omdll_EnterMenuSession(1, c.width, c.height); });
        // Cleared straight after the call, so later cases and tests do not inherit a set-up
        // library.
        GetKelvaneState().SetSetUp(false);
        EXPECT_EQ(code, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL) << c.name;
        EXPECT_EQ(out, "Error In Ombrisk API Usage: " + c.report + "\n") << c.name;
        EXPECT_FALSE(GetKelvaneState().IsSessionActive()) << c.name;
    }
}

// A second DoPreAPICallCode before any DoPostAPICallCode is reported and keeps the folder stored
// first. After the two post calls, the working folder is the one the test started in.
TEST_F(CallFrameTest, ANestedFolderSwitchIsReportedAndTheFirstFolderKept) {
    char start[4096];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    const std::string out = CapturedOutput([] {
        DoPreAPICallCode();
        DoPreAPICallCode();
        DoPostAPICallCode();
        DoPostAPICallCode();
    });
    EXPECT_EQ(out,
              "Error In Ombrisk API Usage: DoPreAPICallCode: Tried to overwrite stored working folder string.\n");
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, start);
}

// The first tick has no earlier tick to measure from and answers exactly one second. The next
// tick, made at once, is measured and is below one second.
TEST(FrameTimer, FirstTickIsOneSecondAndLaterTicksAreShort) {
    CKelvaneState state;
    EXPECT_EQ(state.GetFrameElapsedSeconds(), 1.0f);
    const float next = state.GetFrameElapsedSeconds();
    EXPECT_GE(next, 0.0f);
    EXPECT_LT(next, 1.0f);
}

// Each case fits a scale equal to the smaller of width/1024 and height/768, with the leftover
// centred. For 1280x768 the scale is 1 and the offset is (1280-1024)/2 = 128. For 512x512 the
// scale is 0.5 and the offset is (512-384)/2 = 64.
TEST(MenuGeometry, ScaleAndOffsetFollowTheDesignSize) {
    const struct {
        const char* name;
        int32_t width, height;
        float scale;
        int32_t offsetX, offsetY;
    } cases[] = {
        {"design", 1024, 768, 1.0f, 0, 0},
        {"wide", 1280, 768, 1.0f, 128, 0},
        {"tall", 512, 512, 0.5f, 0, 64},
        {"small", 800, 600, 0.78125f, 0, 0},
    };
    for (const auto& c : cases) {
        CKelvaneState state;
        state.SetMenuGeometry(c.width, c.height);
        EXPECT_NEAR(state.GetScale(), c.scale, 1e-5f) << c.name;
        EXPECT_EQ(state.GetOffsetX(), c.offsetX) << c.name;
        EXPECT_EQ(state.GetOffsetY(), c.offsetY) << c.name;
    }
}

}  // namespace
