#include "ai/ai_key_store.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <memory>

#include "ai/ai_text.h"
#include "base/utf8.h"

namespace vorlane::ai {
namespace {

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

const SecretSchema* key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.vorlane.desktop.ai";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

const std::string kNoEntry = "No matching entry found in secure storage";

GCancellable* cancellable_of(const KeyringCall* call) {
  return call != nullptr ? static_cast<GCancellable*>(call->cancellable()) : nullptr;
}

// Whether the call was called off (the wait for the keyring ran out).
bool called_off(const KeyringCall* call) {
  return g_cancellable_is_cancelled(cancellable_of(call)) != FALSE;
}

enum class FailureKind { kNoEntry, kOther };

struct StoreFailure {
  FailureKind kind;
  std::string text;
};

// The keyring's failure in the texts the page knows. A bus that cannot be
// reached, a Secret Service that does not answer and a locked keyring all
// mean the storage cannot be accessed.
StoreFailure describe(const GError* error) {
  if (error == nullptr)
    return {FailureKind::kOther,
            "Couldn't access platform secure storage: the keyring did not complete the request"};
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)
    return {FailureKind::kNoEntry, kNoEntry};
  // Only a wait for the keyring that ran out cancels a call (the shared
  // connection to the bus may report it to a call of its own).
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return {FailureKind::kOther, std::string(kKeyringLocked)};
  std::string message = error->message != nullptr ? error->message : "unknown error";
  if (g_dbus_error_is_remote_error(error)) {
    ErrorPtr copy(g_error_copy(error));
    g_dbus_error_strip_remote_error(copy.get());
    message = copy->message;
  }
  const bool no_access = error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR ||
                         (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED);
  return {FailureKind::kOther, (no_access ? "Couldn't access platform secure storage: "
                                          : "Platform secure storage failure: ") +
                                   message};
}

std::string label_for(const AiKeyEntry& entry) { return "Vorlane AI key (" + entry.provider + ")"; }

// Reads the entry's secret as text: the key, or a failure (kNoEntry when
// nothing is stored).
Result<std::string> read_secret(const AiKeyEntry& entry, FailureKind* kind,
                                const KeyringCall* call) {
  GError* raw = nullptr;
  SecretValuePtr value(secret_password_lookup_binary_sync(
      key_schema(), cancellable_of(call), &raw, "service", kAiKeyService.data(), "username",
      entry.provider.c_str(), nullptr));
  ErrorPtr error(raw);
  if (called_off(call)) {
    *kind = FailureKind::kOther;
    return make_error(std::string(kKeyringLocked));
  }
  if (error) {
    auto failure = describe(error.get());
    *kind = failure.kind;
    return make_error(failure.text);
  }
  if (!value) {
    *kind = FailureKind::kNoEntry;
    return make_error(kNoEntry);
  }
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  std::string_view secret(data != nullptr ? data : "", data != nullptr ? length : 0);
  if (!is_valid_utf8(secret)) {
    *kind = FailureKind::kOther;
    return make_error("Data is not UTF-8 encoded");
  }
  return std::string(secret);
}

}  // namespace

KeyringCall::KeyringCall() : cancellable_(g_cancellable_new()) {}

KeyringCall::~KeyringCall() { g_object_unref(static_cast<GCancellable*>(cancellable_)); }

void KeyringCall::cancel() { g_cancellable_cancel(static_cast<GCancellable*>(cancellable_)); }

bool is_valid_provider_id(std::string_view provider) {
  if (provider.empty() || provider.size() > 64) return false;
  for (char c : provider) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

Result<AiKeyEntry> ai_key_entry(std::string_view provider) {
  if (!is_valid_provider_id(provider)) return make_error("ai_provider_invalid");
  return AiKeyEntry{std::string(provider)};
}

Status store_ai_key(std::string_view provider, std::string_view key, const KeyringCall* call) {
  auto entry = ai_key_entry(provider);
  if (!entry) return std::move(entry).take_error();
  const std::string_view trimmed = trim_unicode_whitespace(key);

  if (trimmed.empty()) {
    GError* raw = nullptr;
    secret_password_clear_sync(key_schema(), cancellable_of(call), &raw, "service",
                               kAiKeyService.data(), "username", entry->provider.c_str(), nullptr);
    ErrorPtr error(raw);
    if (called_off(call)) return make_error(std::string(kKeyringLocked));
    if (!error) return ok_status();  // removed, or nothing was stored
    auto failure = describe(error.get());
    if (failure.kind == FailureKind::kNoEntry) return ok_status();
    return make_error(failure.text);
  }

  if (utf16_length(trimmed) > kMaxKeyUtf16Units)
    return make_error("Attribute 'password encoded as UTF-16' is longer than platform limit of " +
                      std::to_string(kMaxKeyUtf16Units * 2) + " chars");

  // Stored as bytes so that a key holding U+0000 is kept whole.
  SecretValuePtr value(
      secret_value_new(trimmed.data(), static_cast<gssize>(trimmed.size()), "text/plain"));
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      key_schema(), SECRET_COLLECTION_DEFAULT, label_for(*entry).c_str(), value.get(),
      cancellable_of(call), &raw, "service", kAiKeyService.data(), "username",
      entry->provider.c_str(), nullptr);
  ErrorPtr error(raw);
  if (called_off(call)) return make_error(std::string(kKeyringLocked));
  if (stored && !error) return ok_status();
  return make_error(describe(error.get()).text);
}

Result<bool> check_ai_key_present(std::string_view provider, const KeyringCall* call) {
  auto entry = ai_key_entry(provider);
  if (!entry) return std::move(entry).take_error();
  FailureKind kind = FailureKind::kOther;
  auto secret = read_secret(*entry, &kind, call);
  if (secret) return !trim_unicode_whitespace(*secret).empty();
  if (kind == FailureKind::kNoEntry) return false;
  return std::move(secret).take_error();
}

Result<std::string> read_ai_key(std::string_view provider, const KeyringCall* call) {
  auto entry = ai_key_entry(provider);
  if (!entry) return std::move(entry).take_error();
  FailureKind kind = FailureKind::kOther;
  auto secret = read_secret(*entry, &kind, call);
  if (!secret && (called_off(call) || secret.error() == kKeyringLocked)) {
    return make_error(std::string(kKeyringLocked));
  }
  if (!secret) return make_error("ai_key_missing");
  return secret;
}

}  // namespace vorlane::ai
