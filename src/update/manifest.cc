#include "update/manifest.h"

#include "base/error_text.h"
#include "base/json.h"
#include "update/http_fetch.h"
#include "update/version.h"

namespace vorlane::update {
namespace {

Result<std::string> text_field(const Json& object, const char* key, const std::string& where,
                               bool required) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    if (required)
      return make_error("the update manifest has no \"" + std::string(key) + "\"" + where);
    return std::string();
  }
  if (!found->is_string())
    return make_error("the update manifest's \"" + std::string(key) + "\"" + where +
                      " is not text");
  return found->get<std::string>();
}

}  // namespace

std::string_view current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "linux-riscv64";
#else
  return "linux-unknown";
#endif
}

Result<std::optional<UpdateOffer>> parse_manifest(std::string_view text,
                                                  std::string_view current_version,
                                                  std::string_view platform) {
  Json manifest;
  try {
    manifest = Json::parse(text);
  } catch (const Json::parse_error& error) {
    return make_error("the update manifest is not JSON: " + json_reader_error_text(error));
  }
  if (!manifest.is_object()) return make_error("the update manifest is not a JSON object");

  auto version = text_field(manifest, "version", "", true);
  if (!version) return std::move(version).take_error();
  const auto offered = parse_version(*version);
  if (!offered)
    return make_error("the update manifest's version \"" + clip_for_error(*version) +
                      "\" is not a version number");
  const auto current = parse_version(current_version);
  if (!current)
    return make_error("the program's own version \"" + std::string(current_version) +
                      "\" is not a version number");

  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object())
    return make_error("the update manifest has no \"platforms\"");
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return make_error("the update manifest offers nothing for " + std::string(platform));
  const std::string where = " for " + std::string(platform);
  auto url = text_field(*entry, "url", where, true);
  if (!url) return std::move(url).take_error();
  auto signature = text_field(*entry, "signature", where, true);
  if (!signature) return std::move(signature).take_error();
  if (!is_https_url(*url))
    return make_error("the update package address must use https: " + clip_for_error(*url));
  auto notes = text_field(manifest, "notes", "", false);
  if (!notes) return std::move(notes).take_error();
  auto pub_date = text_field(manifest, "pub_date", "", false);
  if (!pub_date) return std::move(pub_date).take_error();

  if (compare_versions(*offered, *current) <= 0) return std::optional<UpdateOffer>();
  return std::optional<UpdateOffer>(UpdateOffer{std::move(*version), std::move(*notes),
                                                std::move(*pub_date), std::move(*url),
                                                std::move(*signature)});
}

}  // namespace vorlane::update
