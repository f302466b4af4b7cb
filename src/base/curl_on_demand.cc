// libcurl, loaded the first time a libcurl function is called.
//
// The program needs the network only for the update check and the AI
// requests, both after start-up; linking libcurl made the dynamic loader
// map and relocate it with its dozen libraries (TLS, LDAP, SASL, SSH,
// RTMP...) before main, on every start. The functions below are the
// libcurl functions this program calls, with libcurl's own declarations
// (<curl/curl.h>); each loads libcurl.so.4 once and forwards to it.
//
// When the library cannot be loaded, or lacks one of these functions, the
// calls fail the way libcurl reports failure: curl_global_init and the
// option calls answer CURLE_FAILED_INIT, the constructors answer nullptr,
// the multi calls CURLM_INTERNAL_ERROR, and curl_easy_strerror says why.
// A function the program starts to call must be added here: the link fails
// until it is.

// The definitions below must not be hidden behind libcurl's type-checking
// macros.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <mutex>

namespace {

struct CurlFunctions {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_reset)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
};

// Sets `target` to the library's `name`; false when it has none.
template <typename Function>
bool find(void* library, const char* name, Function& target) {
  void* symbol = dlsym(library, name);
  target = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

// How libcurl is opened. Its libraries (TLS twice over, LDAP, SSH...) are
// all bound at load, some ten thousand symbol look-ups; by default each
// look-up first walks every library of the program's global scope (some 170:
// GTK, WebKit and theirs) before the library's own, which made loading take
// 14-15 ms of CPU here against ~4 ms in a small process. RTLD_DEEPBIND
// searches the library's own dependencies first, where its symbols are.
// Everything crossing the boundary is allocated and freed inside libcurl.
// Only where a library was preloaded (LD_PRELOAD, e.g. another allocator,
// whose functions libcurl would then bypass and mix with the ones it
// replaces) is the default order kept.
int curl_open_flags() {
  const char* preloaded = std::getenv("LD_PRELOAD");
  const bool deep = preloaded == nullptr || *preloaded == '\0';
  return RTLD_NOW | RTLD_LOCAL | (deep ? RTLD_DEEPBIND : 0);
}

// The loaded library's functions, or nullptr when it cannot be used. Loaded
// once per process; the library stays loaded.
const CurlFunctions* curl() {
  static CurlFunctions functions{};
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = dlopen("libcurl.so.4", curl_open_flags());
    if (library == nullptr) return;
    CurlFunctions& f = functions;
    loaded = find(library, "curl_global_init", f.global_init) &&
             find(library, "curl_easy_init", f.easy_init) &&
             find(library, "curl_easy_setopt", f.easy_setopt) &&
             find(library, "curl_easy_perform", f.easy_perform) &&
             find(library, "curl_easy_cleanup", f.easy_cleanup) &&
             find(library, "curl_easy_getinfo", f.easy_getinfo) &&
             find(library, "curl_easy_reset", f.easy_reset) &&
             find(library, "curl_easy_strerror", f.easy_strerror) &&
             find(library, "curl_slist_append", f.slist_append) &&
             find(library, "curl_slist_free_all", f.slist_free_all) &&
             find(library, "curl_multi_init", f.multi_init) &&
             find(library, "curl_multi_add_handle", f.multi_add_handle) &&
             find(library, "curl_multi_remove_handle", f.multi_remove_handle) &&
             find(library, "curl_multi_perform", f.multi_perform) &&
             find(library, "curl_multi_cleanup", f.multi_cleanup) &&
             find(library, "curl_multi_info_read", f.multi_info_read) &&
             find(library, "curl_multi_poll", f.multi_poll);
  });
  return loaded ? &functions : nullptr;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->easy_init() : nullptr;
}

// The option's number says the type of its one argument: a long, a data or
// callback pointer, a function pointer, a curl_off_t or a blob pointer.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  const CurlFunctions* f = curl();
  if (f == nullptr) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = f->easy_setopt(handle, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = f->easy_setopt(handle, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using AnyFunction = void (*)();
    code = f->easy_setopt(handle, option, va_arg(arguments, AnyFunction));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = f->easy_setopt(handle, option, va_arg(arguments, curl_off_t));
  } else {
    code = f->easy_setopt(handle, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return code;
}

CURLcode curl_easy_perform(CURL* handle) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->easy_perform(handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* handle) {
  if (const CurlFunctions* f = curl()) f->easy_cleanup(handle);
}

// Every piece of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  const CurlFunctions* f = curl();
  if (f == nullptr) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, info);
  const CURLcode code = f->easy_getinfo(handle, info, va_arg(arguments, void*));
  va_end(arguments);
  return code;
}

void curl_easy_reset(CURL* handle) {
  if (const CurlFunctions* f = curl()) f->easy_reset(handle);
}

const char* curl_easy_strerror(CURLcode code) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->easy_strerror(code) : "the network library (libcurl) cannot be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (const CurlFunctions* f = curl()) f->slist_free_all(list);
}

CURLM* curl_multi_init() {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  const CurlFunctions* f = curl();
  if (f == nullptr) {
    if (left != nullptr) *left = 0;
    return nullptr;
  }
  return f->multi_info_read(multi, left);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extra_count,
                          int timeout_ms, int* ready) {
  const CurlFunctions* f = curl();
  return f != nullptr ? f->multi_poll(multi, extra, extra_count, timeout_ms, ready)
                      : CURLM_INTERNAL_ERROR;
}

}  // extern "C"
