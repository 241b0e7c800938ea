// Binding libpulse's functions by name with dlopen and dlsym, once.
#include "platform/pulse/PulseApi.h"

#include "platform/libs/SystemLibrary.h"

namespace platform {

namespace {

// Fills `api` from libpulse's shared library: the lambda gets the opened library's handle and
// returns true only when every one of the table's thirty functions was found.
bool bindPulseApi(PulseApi& api, std::string* why) {
    // `why` is captured so each lookup can leave its reason there; the && chain stops at the first
    // name not found, so the names after it are never looked up and that bind fails as a whole.
    return bindSystemLibrary(kPulseLibrary, api, why, [why](void* handle, PulseApi& b) {
        return bindSymbol(handle, "pa_mainloop_new", b.mainloopNew, why) &&
               bindSymbol(handle, "pa_mainloop_free", b.mainloopFree, why) &&
               bindSymbol(handle, "pa_mainloop_get_api", b.mainloopGetApi, why) &&
               bindSymbol(handle, "pa_mainloop_prepare", b.mainloopPrepare, why) &&
               bindSymbol(handle, "pa_mainloop_poll", b.mainloopPoll, why) &&
               bindSymbol(handle, "pa_mainloop_dispatch", b.mainloopDispatch, why) &&
               bindSymbol(handle, "pa_mainloop_wakeup", b.mainloopWakeup, why) &&
               bindSymbol(handle, "pa_context_new", b.contextNew, why) &&
               bindSymbol(handle, "pa_context_connect", b.contextConnect, why) &&
               bindSymbol(handle, "pa_context_disconnect", b.contextDisconnect, why) &&
               bindSymbol(handle, "pa_context_unref", b.contextUnref, why) &&
               bindSymbol(handle, "pa_context_get_state", b.contextGetState, why) &&
               bindSymbol(handle, "pa_stream_new", b.streamNew, why) &&
               bindSymbol(handle, "pa_stream_unref", b.streamUnref, why) &&
               bindSymbol(handle, "pa_stream_connect_playback", b.streamConnectPlayback, why) &&
               bindSymbol(handle, "pa_stream_disconnect", b.streamDisconnect, why) &&
               bindSymbol(handle, "pa_stream_get_state", b.streamGetState, why) &&
               bindSymbol(handle, "pa_stream_set_write_callback", b.streamSetWriteCallback, why) &&
               bindSymbol(handle, "pa_stream_set_underflow_callback", b.streamSetUnderflowCallback, why) &&
               bindSymbol(handle, "pa_stream_writable_size", b.streamWritableSize, why) &&
               bindSymbol(handle, "pa_stream_flush", b.streamFlush, why) &&
               bindSymbol(handle, "pa_stream_is_suspended", b.streamIsSuspended, why) &&
               bindSymbol(handle, "pa_stream_begin_write", b.streamBeginWrite, why) &&
               bindSymbol(handle, "pa_stream_write", b.streamWrite, why) &&
               bindSymbol(handle, "pa_stream_get_buffer_attr", b.streamGetBufferAttr, why) &&
               bindSymbol(handle, "pa_stream_set_buffer_attr", b.streamSetBufferAttr, why) &&
               bindSymbol(handle, "pa_stream_update_timing_info", b.streamUpdateTimingInfo, why) &&
               bindSymbol(handle, "pa_stream_get_timing_info", b.streamGetTimingInfo, why) &&
               bindSymbol(handle, "pa_context_get_server_info", b.contextGetServerInfo, why) &&
               bindSymbol(handle, "pa_operation_unref", b.operationUnref, why);
    });
}

}  // namespace

// Passes each caller's `why` straight through to bindPulseApi, so the reason a bind failed reaches
// whoever asked; pulseServerAnswers passes null here.
const PulseApi* boundPulseApi(std::string* why) {
    return bindOnce<PulseApi>(why, [](PulseApi& api, std::string* reason) { return bindPulseApi(api, reason); });
}

}  // namespace platform
