// The few FluidSynth functions the game uses, bound by name from the shared library at run time,
// so the game's start-up never maps FluidSynth and the libraries it pulls in (dozens).
#pragma once

#include <fluidsynth.h>

#include <string>

namespace platform {

// FluidSynth's header is used for its types alone: every call goes through this table.
struct FluidApi {
    decltype(&::new_fluid_settings) newSettings;
    decltype(&::delete_fluid_settings) deleteSettings;
    decltype(&::fluid_settings_setnum) settingsSetNum;
    decltype(&::fluid_settings_setint) settingsSetInt;
    decltype(&::fluid_settings_setstr) settingsSetStr;
    decltype(&::fluid_set_log_function) setLogFunction;
    decltype(&::new_fluid_synth) newSynth;
    decltype(&::delete_fluid_synth) deleteSynth;
    decltype(&::fluid_synth_sfload) synthSfload;
    decltype(&::fluid_synth_write_float) synthWriteFloat;
    decltype(&::fluid_synth_all_sounds_off) synthAllSoundsOff;
    decltype(&::fluid_synth_system_reset) synthSystemReset;
    decltype(&::new_fluid_player) newPlayer;
    decltype(&::delete_fluid_player) deletePlayer;
    decltype(&::fluid_player_add_mem) playerAddMem;
    decltype(&::fluid_player_play) playerPlay;
    decltype(&::fluid_player_stop) playerStop;
    decltype(&::fluid_player_get_status) playerGetStatus;
    decltype(&::fluid_player_get_total_ticks) playerGetTotalTicks;
    decltype(&::fluid_player_get_current_tick) playerGetCurrentTick;
    // Optional: the OpenMP runtime's thread count for the calling thread, where FluidSynth was
    // built with OpenMP (null otherwise).
    void (*setParallelThreads)(int) = nullptr;
};

// The soname of the FluidSynth major version whose functions the table was written against.
constexpr const char* kFluidLibrary = "libfluidsynth.so.3";

// Opens `library` and binds every function of the table, or answers false with the reason in
// `why` (the library closed again). The library stays loaded for good once bound: FluidSynth and
// what it pulls in are not made to be unloaded.
[[nodiscard]] bool bindFluidApi(const char* library, FluidApi& api, std::string* why);

// The process's one table from kFluidLibrary, bound on first use (thread-safe); null when the
// library or one of its functions is missing, the reason in `why`.
const FluidApi* fluidApi(std::string* why);

// Where a synthesiser gets its table: fluidApi in the game; tests hand in tables of their own.
using FluidApiSource = const FluidApi* (*)(std::string* why);

}  // namespace platform
