// The API key of each AI provider in the desktop's Secret Service keyring
// (libsecret): one secret per provider id under the schema
// "com.vorlane.desktop.ai", and nowhere else. No key is cached, listed or
// handed back to the page.
//
// Every function here blocks on D-Bus; callers run them on the runtime's
// blocking pool, waiting at most a bounded time (KeyringCall). Failures of
// the keyring come back as texts:
//   "Couldn't access platform secure storage: ..." no Secret Service
//       answers, or the keyring is locked;
//   "No matching entry found in secure storage";
//   "Data is not UTF-8 encoded"  a stored secret that is not UTF-8;
//   "Platform secure storage failure: ..." anything else.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::ai {

// The answer when the keyring did not answer in time: it is locked and its
// unlock prompt was not answered (or no prompter runs).
inline constexpr std::string_view kKeyringLocked = "ai_keyring_locked";

// A way to call off the keyring calls of one command: cancel() makes a
// running call return (dismissing an unlock prompt it waits on) with
// kKeyringLocked. Shared between the waiting command and its blocking job.
class KeyringCall {
 public:
  KeyringCall();
  ~KeyringCall();
  KeyringCall(const KeyringCall&) = delete;
  KeyringCall& operator=(const KeyringCall&) = delete;

  void cancel();
  // The GCancellable the calls pass to libsecret.
  void* cancellable() const { return cancellable_; }

 private:
  void* cancellable_;
};

// The schema name and the value of the "service" attribute of every entry.
inline constexpr std::string_view kAiKeyService = "com.vorlane.desktop.ai";

// Longest key accepted, in UTF-16 code units (2560 bytes as UTF-16).
inline constexpr std::size_t kMaxKeyUtf16Units = 1280;

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_".
bool is_valid_provider_id(std::string_view provider);

// Names one provider's entry; creating it touches nothing stored.
struct AiKeyEntry {
  std::string provider;
};

// The entry for a valid provider id, or "ai_provider_invalid".
Result<AiKeyEntry> ai_key_entry(std::string_view provider);

// Stores the key trimmed of Unicode white space, replacing any stored one;
// a key that is empty after trimming removes the entry instead (removing a
// missing entry is no error). The provider id is checked first. A key
// longer than kMaxKeyUtf16Units is refused before the keyring is asked:
// "Attribute 'password encoded as UTF-16' is longer than platform limit of
// 2560 chars".
Status store_ai_key(std::string_view provider, std::string_view key,
                    const KeyringCall* call = nullptr);

// True when a key is stored and is not blank; false when none is stored;
// otherwise a failure text.
Result<bool> check_ai_key_present(std::string_view provider, const KeyringCall* call = nullptr);

// The stored key exactly as stored. An invalid id gives
// "ai_provider_invalid"; a read called off gives kKeyringLocked; every
// other failure to read gives "ai_key_missing".
Result<std::string> read_ai_key(std::string_view provider, const KeyringCall* call = nullptr);

}  // namespace vorlane::ai
