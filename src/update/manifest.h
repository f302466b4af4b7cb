// The update manifest the program reads from its update endpoint:
//
//   {"version": "0.2.23", "notes": "...", "pub_date": "2026-12-01T00:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
//
// The package a platform entry names is the program's executable itself,
// signed as minisign.h describes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::update {

// This build's platform key in the manifest: "linux-" + the machine
// ("x86_64", "aarch64", ...).
std::string_view current_platform();

// A newer version the manifest offers for the platform.
struct UpdateOffer {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;
};

// Reads a manifest. Returns nullopt when its version is not above
// `current_version` (no update). Errors, each a sentence naming the fault:
// text that is not a JSON object, a missing or non-text "version", a
// version that is not a version number, no entry for `platform`, an entry
// without "url" or "signature", a package address that is not https:.
// "notes" and "pub_date" may be left out (empty).
Result<std::optional<UpdateOffer>> parse_manifest(std::string_view text,
                                                  std::string_view current_version,
                                                  std::string_view platform);

}  // namespace vorlane::update
