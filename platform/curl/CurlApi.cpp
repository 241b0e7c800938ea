// Binding libcurl's functions by name with dlopen and dlsym.
#include "platform/curl/CurlApi.h"

#include <dlfcn.h>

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

bool bindCurlApi(const char* library, CurlApi& api, std::string* why) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        if (why) *why = error ? error : std::string("cannot open ") + library;
        return false;
    }
    CurlApi bound{};
    const bool ok = bindOne(handle, "curl_global_init", bound.globalInit, why) &&
                    bindOne(handle, "curl_easy_init", bound.easyInit, why) &&
                    bindOne(handle, "curl_easy_setopt", bound.easySetopt, why) &&
                    bindOne(handle, "curl_easy_getinfo", bound.easyGetinfo, why) &&
                    bindOne(handle, "curl_easy_pause", bound.easyPause, why) &&
                    bindOne(handle, "curl_easy_cleanup", bound.easyCleanup, why) &&
                    bindOne(handle, "curl_multi_init", bound.multiInit, why) &&
                    bindOne(handle, "curl_multi_add_handle", bound.multiAddHandle, why) &&
                    bindOne(handle, "curl_multi_remove_handle", bound.multiRemoveHandle, why) &&
                    bindOne(handle, "curl_multi_perform", bound.multiPerform, why) &&
                    bindOne(handle, "curl_multi_poll", bound.multiPoll, why) &&
                    bindOne(handle, "curl_multi_info_read", bound.multiInfoRead, why) &&
                    bindOne(handle, "curl_multi_cleanup", bound.multiCleanup, why) &&
                    bindOne(handle, "curl_slist_append", bound.slistAppend, why) &&
                    bindOne(handle, "curl_slist_free_all", bound.slistFreeAll, why) &&
                    bindOne(handle, "curl_url", bound.url, why) &&
                    bindOne(handle, "curl_url_set", bound.urlSet, why) &&
                    bindOne(handle, "curl_url_get", bound.urlGet, why) &&
                    bindOne(handle, "curl_url_cleanup", bound.urlCleanup, why) &&
                    bindOne(handle, "curl_free", bound.free, why);
    if (!ok) {
        dlclose(handle);
        return false;
    }
    api = bound;
    return true;
}

}  // namespace platform
