// The libcurl functions the HTTP transport uses, bound by name from the shared library when the
// first transfer needs them, so neither start-up maps libcurl and the TLS, Kerberos and LDAP
// libraries it pulls in (about thirty).
#pragma once

#include <curl/curl.h>

#include <string>

namespace platform {

// libcurl's header is used for its types alone: every call goes through this table.
struct CurlApi {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_pause) easyPause;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_perform) multiPerform;
    decltype(&::curl_multi_poll) multiPoll;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) urlSet;
    decltype(&::curl_url_get) urlGet;
    decltype(&::curl_url_cleanup) urlCleanup;
    decltype(&::curl_free) free;
};

// The soname of the libcurl major version whose functions the table was written against.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// Opens `library` and binds every function of the table, or answers false with the reason in `why`
// (the library closed again). Once bound the library stays loaded for good.
[[nodiscard]] bool bindCurlApi(const char* library, CurlApi& api, std::string* why);

// Where the transport gets its table: the installed kCurlLibrary in the game; tests hand in
// tables of their own. False with the reason in `why` when there is none.
using CurlApiSource = bool (*)(CurlApi& api, std::string* why);
bool bindInstalledCurl(CurlApi& api, std::string* why);

// Binds `api` from `source` and starts libcurl's global state. A library that cannot be bound or
// started is said once on stderr ("http: ...; nothing can be fetched") and answers false, and the
// program goes on without the web.
[[nodiscard]] bool startCurl(CurlApiSource source, CurlApi& api);

}  // namespace platform
