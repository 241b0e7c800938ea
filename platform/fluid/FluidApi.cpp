// Binding FluidSynth's functions by name with dlopen and dlsym.
#include "platform/fluid/FluidApi.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {
namespace {

template <typename Fn>
bool bindOne(void* library, const char* name, Fn& slot, std::string* why) {
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    if (slot) return true;
    if (why) *why = std::string("no function ") + name;
    return false;
}

}  // namespace

bool bindFluidApi(const char* library, FluidApi& api, std::string* why) {
    // Lazy binding: of FluidSynth's own imports only those its used paths call get resolved.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        if (why) *why = error ? error : std::string("cannot open ") + library;
        return false;
    }
    FluidApi bound{};
    const bool ok = bindOne(handle, "new_fluid_settings", bound.newSettings, why) &&
                    bindOne(handle, "delete_fluid_settings", bound.deleteSettings, why) &&
                    bindOne(handle, "fluid_settings_setnum", bound.settingsSetNum, why) &&
                    bindOne(handle, "fluid_settings_setint", bound.settingsSetInt, why) &&
                    bindOne(handle, "fluid_settings_setstr", bound.settingsSetStr, why) &&
                    bindOne(handle, "fluid_set_log_function", bound.setLogFunction, why) &&
                    bindOne(handle, "new_fluid_synth", bound.newSynth, why) &&
                    bindOne(handle, "delete_fluid_synth", bound.deleteSynth, why) &&
                    bindOne(handle, "fluid_synth_sfload", bound.synthSfload, why) &&
                    bindOne(handle, "fluid_synth_write_float", bound.synthWriteFloat, why) &&
                    bindOne(handle, "fluid_synth_all_sounds_off", bound.synthAllSoundsOff, why) &&
                    bindOne(handle, "fluid_synth_system_reset", bound.synthSystemReset, why) &&
                    bindOne(handle, "new_fluid_player", bound.newPlayer, why) &&
                    bindOne(handle, "delete_fluid_player", bound.deletePlayer, why) &&
                    bindOne(handle, "fluid_player_add_mem", bound.playerAddMem, why) &&
                    bindOne(handle, "fluid_player_play", bound.playerPlay, why) &&
                    bindOne(handle, "fluid_player_stop", bound.playerStop, why) &&
                    bindOne(handle, "fluid_player_get_status", bound.playerGetStatus, why) &&
                    bindOne(handle, "fluid_player_get_total_ticks", bound.playerGetTotalTicks, why) &&
                    bindOne(handle, "fluid_player_get_current_tick", bound.playerGetCurrentTick, why);
    if (!ok) {
        dlclose(handle);
        return false;
    }
    // Found among FluidSynth's own dependencies, when it has the OpenMP runtime.
    bound.setParallelThreads = reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_num_threads"));
    api = bound;
    return true;
}

const FluidApi* fluidApi(std::string* why) {
    static FluidApi api;
    static std::string failure;
    static bool bound = false;
    static std::once_flag once;
    std::call_once(once, [] { bound = bindFluidApi(kFluidLibrary, api, &failure); });
    if (!bound && why) *why = failure;
    return bound ? &api : nullptr;
}

}  // namespace platform
