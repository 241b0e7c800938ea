// Binding libcurl's functions by name with dlopen and dlsym.
#include "platform/curl/CurlApi.h"

#include "platform/libs/SystemLibrary.h"

#include <cstdio>

namespace platform {

// Tries all twenty names in the table's order; `&&` stops at the first symbol that fails, leaving
// its reason in `why`, so a library that binds here has every entry the transport calls.
bool bindCurlApi(const char* library, CurlApi& api, std::string* why) {
    return bindSystemLibrary(library, api, why, [why](void* handle, CurlApi& bound) {
        return bindSymbol(handle, "curl_global_init", bound.globalInit, why) &&
               bindSymbol(handle, "curl_easy_init", bound.easyInit, why) &&
               bindSymbol(handle, "curl_easy_setopt", bound.easySetopt, why) &&
               bindSymbol(handle, "curl_easy_getinfo", bound.easyGetinfo, why) &&
               bindSymbol(handle, "curl_easy_pause", bound.easyPause, why) &&
               bindSymbol(handle, "curl_easy_cleanup", bound.easyCleanup, why) &&
               bindSymbol(handle, "curl_multi_init", bound.multiInit, why) &&
               bindSymbol(handle, "curl_multi_add_handle", bound.multiAddHandle, why) &&
               bindSymbol(handle, "curl_multi_remove_handle", bound.multiRemoveHandle, why) &&
               bindSymbol(handle, "curl_multi_perform", bound.multiPerform, why) &&
               bindSymbol(handle, "curl_multi_poll", bound.multiPoll, why) &&
               bindSymbol(handle, "curl_multi_info_read", bound.multiInfoRead, why) &&
               bindSymbol(handle, "curl_multi_cleanup", bound.multiCleanup, why) &&
               bindSymbol(handle, "curl_slist_append", bound.slistAppend, why) &&
               bindSymbol(handle, "curl_slist_free_all", bound.slistFreeAll, why) &&
               bindSymbol(handle, "curl_url", bound.url, why) &&
               bindSymbol(handle, "curl_url_set", bound.urlSet, why) &&
               bindSymbol(handle, "curl_url_get", bound.urlGet, why) &&
               bindSymbol(handle, "curl_url_cleanup", bound.urlCleanup, why) &&
               bindSymbol(handle, "curl_free", bound.free, why);
    });
}

// The game's CurlApiSource: the same binding, always against the installed kCurlLibrary.
bool bindInstalledCurl(CurlApi& api, std::string* why) { return bindCurlApi(kCurlLibrary, api, why); }

// Binding must come first, because curl_global_init itself is called through the table it fills;
// both steps report their own failure on stderr and answer false.
bool startCurl(CurlApiSource source, CurlApi& api) {
    std::string why;
    if (!source(api, &why)) {
        std::fprintf(stderr, "http: %s could not be loaded: %s; nothing can be fetched\n", kCurlLibrary, why.c_str());
        return false;
    }
    // CURL_GLOBAL_DEFAULT sets up libcurl's global state, its TLS layer included, before any easy
    // or multi handle is made.
    const CURLcode started = api.globalInit(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) {
        // The numeric CURLcode is printed as is, since no message function is bound in the table.
        std::fprintf(stderr, "http: %s could not be started: curl_global_init answered %d; nothing can be fetched\n",
                     kCurlLibrary, static_cast<int>(started));
        return false;
    }
    // True only when the table is bound and libcurl started; GetDefaultHttpTransport keeps this
    // result in a static, so the steps run once per process.
    return true;
}

}  // namespace platform
