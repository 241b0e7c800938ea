// What each frame of the menu session does about updates: the failure page the game asks for, the
// shared update check with its pages, and the end of the session once an update is staged.
#pragma once

class CKelvaneState;
class CScreenWindow;

// Before the desktop's tick. The first frame of a session makes the shared update due again.
void BeforeMenuTick(bool showLastUpdateFailed, bool firstFrameOfSession);
// After the desktop's tick: the shared update runs once a session, never while a download runs
// (it empties "Update/", where downloads land), and a staged update shows its page.
void AfterMenuTick(CKelvaneState& state, CScreenWindow* desktop, bool skipSharedUpdate);
// After the frame is drawn: a staged update ends the session.
void AfterMenuDraw(CKelvaneState& state, CScreenWindow* desktop);

// The check the frame runs; tests replace it (null puts the real one back).
using SharedUpdateCheck = bool (*)();
void SetSharedUpdateCheckForTesting(SharedUpdateCheck check);
