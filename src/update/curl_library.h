// libcurl's functions that the updater's requests call, looked up when the first request needs
// them: a start that checks for no update never loads libcurl and the 27 libraries it brings
// (TLS, Kerberos, LDAP), about a tenth of the start's instructions; a start that does
// check loads them on the updater's thread. Member names drop the "curl_" prefix: the library's
// header defines its setopt and getinfo names as type-checking macros.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vexa::update {

struct CurlLibrary {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_free) freeText = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// The functions, loaded and libcurl's global set-up done by the first call (from any thread);
// null when the library or one of its functions is missing, with the reason in *error.
const CurlLibrary* curlLibrary(std::string* error = nullptr);

}  // namespace vexa::update
