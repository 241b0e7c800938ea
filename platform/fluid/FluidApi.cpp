// Binding FluidSynth's functions by name with dlopen and dlsym.
#include "platform/fluid/FluidApi.h"

#include "platform/libs/SystemLibrary.h"

namespace platform {

// Binds all twenty required functions through one `&&` chain, which stops at the first name not
// found, so a missing symbol leaves the rest unbound and the whole binding fails.
bool bindFluidApi(const char* library, FluidApi& api, std::string* why) {
    // The lambda captures the caller's `why` pointer, so each bindSymbol call reports into the
    // same string the caller reads; it is handed the opened library's handle and the table to
    // fill.
    return bindSystemLibrary(library, api, why, [why](void* handle, FluidApi& bound) {
        const bool ok = bindSymbol(handle, "new_fluid_settings", bound.newSettings, why) &&
                        bindSymbol(handle, "delete_fluid_settings", bound.deleteSettings, why) &&
                        bindSymbol(handle, "fluid_settings_setnum", bound.settingsSetNum, why) &&
                        bindSymbol(handle, "fluid_settings_setint", bound.settingsSetInt, why) &&
                        bindSymbol(handle, "fluid_settings_setstr", bound.settingsSetStr, why) &&
                        bindSymbol(handle, "fluid_set_log_function", bound.setLogFunction, why) &&
                        bindSymbol(handle, "new_fluid_synth", bound.newSynth, why) &&
                        bindSymbol(handle, "delete_fluid_synth", bound.deleteSynth, why) &&
                        bindSymbol(handle, "fluid_synth_sfload", bound.synthSfload, why) &&
                        bindSymbol(handle, "fluid_synth_write_float", bound.synthWriteFloat, why) &&
                        bindSymbol(handle, "fluid_synth_all_sounds_off", bound.synthAllSoundsOff, why) &&
                        bindSymbol(handle, "fluid_synth_system_reset", bound.synthSystemReset, why) &&
                        bindSymbol(handle, "new_fluid_player", bound.newPlayer, why) &&
                        bindSymbol(handle, "delete_fluid_player", bound.deletePlayer, why) &&
                        bindSymbol(handle, "fluid_player_add_mem", bound.playerAddMem, why) &&
                        bindSymbol(handle, "fluid_player_play", bound.playerPlay, why) &&
                        bindSymbol(handle, "fluid_player_stop", bound.playerStop, why) &&
                        bindSymbol(handle, "fluid_player_get_status", bound.playerGetStatus, why) &&
                        bindSymbol(handle, "fluid_player_get_total_ticks", bound.playerGetTotalTicks, why) &&
                        bindSymbol(handle, "fluid_player_get_current_tick", bound.playerGetCurrentTick, why);
        // Found among FluidSynth's own dependencies, when it has the OpenMP runtime.
        if (ok)
            bound.setParallelThreads =
                reinterpret_cast<void (*)(int)>(systemLibrarySymbol(handle, "omp_set_num_threads"));
        // The OpenMP symbol is looked up only once every required function is bound, and a null
        // result is kept as it is: `ok` depends on the required functions alone, so FluidSynth
        // built without OpenMP still binds.
        return ok;
    });
}

// Binds kFluidLibrary through bindOnce; the lambda passes the reason pointer bindOnce gives it on
// to bindFluidApi.
const FluidApi* fluidApi(std::string* why) {
    return bindOnce<FluidApi>(why, [](FluidApi& api, std::string* reason) { return bindFluidApi(kFluidLibrary, api, reason); });
}

}  // namespace platform
