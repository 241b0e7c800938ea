// The session-state record and its frame timer.
#include "storefront/frontend/CKelvaneState.h"

#include "storefront/core/os/NumericRoutines.h"

namespace {

constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

}  // namespace

CKelvaneState& GetKelvaneState() {
    static CKelvaneState state;
    return state;
}

float CKelvaneState::GetFrameElapsedSeconds() {
    const double counter = static_cast<double>(GetPerformanceCounter());
    const double frequency = static_cast<double>(GetPerformanceFrequency());
    // The previous counter starts at 0, so the first call measures the whole counter and is held
    // to 1. A zero frequency gives 0, and a counter that went backwards gives 0 rather than a
    // negative step.
    const double elapsed = frequency > 0.0 ? (counter - m_PreviousFrameCounter) / frequency : 0.0;
    m_PreviousFrameCounter = counter;
    if (elapsed < 0.0) return 0.0f;
    if (elapsed > 1.0) return 1.0f;
    return static_cast<float>(elapsed);
}

void CKelvaneState::SetApplication(int32_t applicationId, const char* name, float price, int32_t defaultChannelId,
                                   int32_t channelId) {
    m_ApplicationID = applicationId;
    m_ApplicationName.Set(name ? name : "");
    m_ApplicationPrice = price;
    m_DefaultChannelID = defaultChannelId;
    m_ChannelID = channelId;
}

void CKelvaneState::SetMenuGeometry(int32_t width, int32_t height) {
    // An empty or negative area is ignored and the previous geometry stays.
    if (width <= 0 || height <= 0) return;
    m_MenuWidth = width;
    m_MenuHeight = height;
    m_OffsetX = 0;
    m_OffsetY = 0;
    // Take 1024 x 1024: the ratio is below 4:3, so the scale is 1, the scaled height 768 and
    // m_OffsetY 128. Take 1280 x 720: the scale is 0.9375, the scaled width 960 and m_OffsetX 160.
    const bool tall = static_cast<float>(width) / static_cast<float>(height) < 1.3333334f;
    m_Scale = MenuScaleFor(width, height);
    const int32_t scaledWidth = static_cast<int32_t>(kDesignWidth * m_Scale);
    const int32_t scaledHeight = static_cast<int32_t>(kDesignHeight * m_Scale);
    if (tall)
        m_OffsetY = (height - scaledHeight) / 2;
    else
        m_OffsetX = (width - scaledWidth) / 2;
}

float CKelvaneState::MenuScaleFor(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0.0f;
    const bool tall = static_cast<float>(width) / static_cast<float>(height) < 1.3333334f;
    // The factors are 1/1024 and 1/768, so the design width or height maps exactly onto the
    // area's.
    return tall ? static_cast<float>(width) * 0.0009765625f : static_cast<float>(height) * 0.0013020834f;
}

void CKelvaneState::ResetAtShutDown() {
    // Only these four flags reset; the application fields, the debug mode and the session-active
    // flag keep their values.
    m_Initialised = 0;
    m_SetUp = 0;
    m_InMenu = 0;
    m_RectanglesAsked = 0;
}
