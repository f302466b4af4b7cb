// plugin:os — facts about the operating system. The platform is "linux",
// so the page takes its Linux branches.
#include <glib.h>
#include <sys/utsname.h>

#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "shell/plugins/plugin.h"

namespace vorlane::shell {
namespace {

enum class UnameField { kMachine, kRelease };

std::string uname_field(UnameField field) {
  utsname info{};
  if (uname(&info) != 0) return "unknown";
  return field == UnameField::kMachine ? info.machine : info.release;
}

// VERSION_ID of /etc/os-release ("12" on Debian 12), else the kernel
// release.
std::string os_version() {
  for (const char* file :
       std::initializer_list<const char*>{"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      constexpr std::string_view kKey = "VERSION_ID=";
      if (line.rfind(kKey, 0) != 0) continue;
      std::string value = line.substr(kKey.size());
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
      if (!value.empty()) return value;
    }
  }
  return uname_field(UnameField::kRelease);
}

// The user's locale as a BCP 47 tag ("en-US", "zh-CN"), from the first of
// LC_ALL, LC_MESSAGES, LANG whose value names a language; none for the C
// and POSIX locales.
std::optional<std::string> bcp47_locale() {
  for (const char* const* names = g_get_language_names(); *names != nullptr; ++names) {
    std::string value = *names;
    auto cut = value.find_first_of(".@");
    if (cut != std::string::npos) value.resize(cut);
    if (value.empty() || value == "C" || value == "POSIX") continue;
    for (char& c : value)
      if (c == '_') c = '-';
    return value;
  }
  return std::nullopt;
}

void answer(PluginCall& call, std::string value) { call.reply->answer(Json(std::move(value))); }

void platform(PluginCall& call) { answer(call, "linux"); }
void os_type(PluginCall& call) { answer(call, "linux"); }
void family(PluginCall& call) { answer(call, "unix"); }
void arch(PluginCall& call) { answer(call, uname_field(UnameField::kMachine)); }
void version(PluginCall& call) { answer(call, os_version()); }
void exe_extension(PluginCall& call) { answer(call, ""); }
void locale(PluginCall& call) {
  auto tag = bcp47_locale();
  call.reply->answer(tag ? Json(*tag) : Json(nullptr));
}

}  // namespace

Plugin os_plugin() {
  return Plugin{"os",
                "os",
                {
                    {"platform", &platform},
                    {"os_type", &os_type},
                    {"family", &family},
                    {"arch", &arch},
                    {"version", &version},
                    {"exe_extension", &exe_extension},
                    {"locale", &locale},
                },
                "",
                nullptr};
}

}  // namespace vorlane::shell
