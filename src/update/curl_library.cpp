/*
 * Loads libcurl at run time and hands out one table of its functions, shared by the whole process.
 * The first call of curlLibrary opens the library, fills the table and runs the global set-up, in
 * that order; later calls only read the stored outcome. A failure is kept as text and is final: no
 * later call tries again.
 */
#include "update/curl_library.h"

#include "platform/shared_library.h"

#include <mutex>
#include <string>

namespace vexa::update {
namespace {

// The soname every libcurl 7 and 8 carries.
constexpr const char* kCurlSoname = "libcurl.so.4";

// Looks the function up under its library name; false when the library lacks it.
#define VEXA_BIND(library, member, name) \
    ((member = reinterpret_cast<decltype(member)>((library).symbol(name))) != nullptr)

// The chain stops at the first name not found, which leaves the rest of the table null; the table
// is handed out only when the whole chain held.
bool bindCurl(const SharedLibrary& l, CurlLibrary& t) {
    return VEXA_BIND(l, t.globalInit, "curl_global_init") && VEXA_BIND(l, t.freeText, "curl_free") &&
           VEXA_BIND(l, t.url, "curl_url") && VEXA_BIND(l, t.urlSet, "curl_url_set") &&
           VEXA_BIND(l, t.urlGet, "curl_url_get") && VEXA_BIND(l, t.urlCleanup, "curl_url_cleanup") &&
           VEXA_BIND(l, t.easyInit, "curl_easy_init") && VEXA_BIND(l, t.easySetopt, "curl_easy_setopt") &&
           VEXA_BIND(l, t.easyGetinfo, "curl_easy_getinfo") && VEXA_BIND(l, t.easyCleanup, "curl_easy_cleanup") &&
           VEXA_BIND(l, t.multiInit, "curl_multi_init") && VEXA_BIND(l, t.multiAddHandle, "curl_multi_add_handle") &&
           VEXA_BIND(l, t.multiRemoveHandle, "curl_multi_remove_handle") &&
           VEXA_BIND(l, t.multiPerform, "curl_multi_perform") &&
           VEXA_BIND(l, t.multiInfoRead, "curl_multi_info_read") && VEXA_BIND(l, t.multiPoll, "curl_multi_poll") &&
           VEXA_BIND(l, t.multiCleanup, "curl_multi_cleanup") && VEXA_BIND(l, t.slistAppend, "curl_slist_append") &&
           VEXA_BIND(l, t.slistFreeAll, "curl_slist_free_all");
}

#undef VEXA_BIND

std::string loadCurl(CurlLibrary& table) {
    SharedLibrary library;
    std::string error;
    if (!library.open(kCurlSoname, error)) {
        return error;
    }
    if (!bindCurl(library, table)) {
        return std::string(kCurlSoname) + " lacks a function";
    }
    // The global set-up must come before other libcurl calls and is not thread-safe in older
    // releases, so it runs here, under curlLibrary's once flag.
    if (table.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return "libcurl's set-up failed";
    }
    return {};
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* error) {
    static CurlLibrary table;
    static std::string failure;
    static std::once_flag once;
    // Threads that arrive during the load wait here until it ends, so failure and table can be
    // read below without a lock.
    std::call_once(once, [] { failure = loadCurl(table); });
    if (!failure.empty()) {
        if (error != nullptr) {
            *error = "libcurl not loaded (" + failure + ")";
        }
        return nullptr;
    }
    return &table;
}

}  // namespace vexa::update
