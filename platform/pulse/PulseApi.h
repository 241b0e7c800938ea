// The libpulse functions the sound server's output uses, bound by name when the game starts its
// sound, so a machine without libpulse still runs the game (on SDL's output).
#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <string>

namespace platform {

// libpulse's header is used for its types alone: every call goes through this table.
struct PulseApi {
    decltype(&::pa_mainloop_new) mainloopNew;
    decltype(&::pa_mainloop_free) mainloopFree;
    decltype(&::pa_mainloop_get_api) mainloopGetApi;
    decltype(&::pa_mainloop_prepare) mainloopPrepare;
    decltype(&::pa_mainloop_poll) mainloopPoll;
    decltype(&::pa_mainloop_dispatch) mainloopDispatch;
    decltype(&::pa_mainloop_wakeup) mainloopWakeup;
    decltype(&::pa_context_new) contextNew;
    decltype(&::pa_context_connect) contextConnect;
    decltype(&::pa_context_disconnect) contextDisconnect;
    decltype(&::pa_context_unref) contextUnref;
    decltype(&::pa_context_get_state) contextGetState;
    decltype(&::pa_stream_new) streamNew;
    decltype(&::pa_stream_unref) streamUnref;
    decltype(&::pa_stream_connect_playback) streamConnectPlayback;
    decltype(&::pa_stream_disconnect) streamDisconnect;
    decltype(&::pa_stream_get_state) streamGetState;
    decltype(&::pa_stream_set_write_callback) streamSetWriteCallback;
    decltype(&::pa_stream_set_underflow_callback) streamSetUnderflowCallback;
    decltype(&::pa_stream_writable_size) streamWritableSize;
    decltype(&::pa_stream_flush) streamFlush;
    decltype(&::pa_stream_is_suspended) streamIsSuspended;
    decltype(&::pa_stream_begin_write) streamBeginWrite;
    decltype(&::pa_stream_write) streamWrite;
    decltype(&::pa_stream_get_buffer_attr) streamGetBufferAttr;
    decltype(&::pa_stream_set_buffer_attr) streamSetBufferAttr;
    decltype(&::pa_stream_update_timing_info) streamUpdateTimingInfo;
    decltype(&::pa_stream_get_timing_info) streamGetTimingInfo;
    decltype(&::pa_context_get_server_info) contextGetServerInfo;
    decltype(&::pa_operation_unref) operationUnref;
};

// The soname of the libpulse major version the table was written against.
constexpr const char* kPulseLibrary = "libpulse.so.0";

// The table bound once for the process (later calls answer the first result); null with the
// reason in `why` when the library or a function is missing.
const PulseApi* boundPulseApi(std::string* why);

}  // namespace platform
