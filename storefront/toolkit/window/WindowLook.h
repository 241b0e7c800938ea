// Process-wide state of the window toolkit: default font, focus and tree flags, spacing, textures
// and the shades that bevels are drawn with.
#pragma once

#include <cstdint>

class CColour;
class CFont;
class CFrameInterface;
class CFrameLibrary;

CFont* GetDefaultWindowFont();
void SetDefaultWindowFont(CFont* font);

// Set by keyboard focus movement, cleared by every mouse press: focus outlines show only then.
bool IsFocusVisible();
void SetFocusVisible(bool on);

// Set when a window is hidden or destroyed, cleared after a top-level draw.
bool IsTreeChanged();
void SetTreeChanged(bool on);

// The pixel spacing the next window starts with; -1 until the first SetSpacing.
int32_t GetLastControlSpacing();
void SetLastControlSpacing(int32_t pixels);

// Frame windows draw their frame under their children while this is set (the initial value).
bool IsFrameUnder();
void SetFrameUnder(bool on);

void SetTextureSource(CFrameLibrary* iconLibrary, CFrameLibrary* textureLibrary);
CFrameLibrary* GetIconLibrary();

// The one-time set-up of textures and shades; later calls do nothing until ResetWindowLook.
void SetupWindowLook();
void ResetWindowLook();

CFrameInterface* GetDefaultWindowTexture(bool active);
CFrameInterface* GetDefaultTitleTile(bool active);

// The four shades of bevels: white alpha 24 and 48, black alpha 128 and 160.
enum Shade { kShadeWhite24, kShadeWhite48, kShadeBlack128, kShadeBlack160, kShadeOpaqueBlack };
const CColour& GetShadeColour(Shade shade);
// 256-byte remap tables for 8-bit displays; null until built.
const uint8_t* GetShadeTable(Shade shade);
