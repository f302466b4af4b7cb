// RAII owners for GLib, GObject, GTK and WebKit handles.
//
// Every handle the shell keeps is held by one of these, so a reference is
// dropped exactly once on every path, early returns and exceptions
// included. GObject references must be released on the main thread; the
// owners never hop threads themselves.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace vorlane::shell {

// Owns one reference of a GObject (or subclass).
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a "transfer full"
  // return value).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own to a borrowed ("transfer none") object.
  static GObjectPtr ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  // Sinks a floating reference (widgets, some WebKit objects) or adds one.
  static GObjectPtr ref_sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return GObjectPtr(object);
  }

  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr& operator=(const GObjectPtr& other) {
    if (this != &other) *this = ref(other.object_);
    return *this;
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }

  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }
  T* get() const { return object_; }
  T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// Owns a value released by a plain free function (g_free, g_strfreev,
// webkit_user_script_unref, ...).
template <typename T, void (*Free)(T*)>
class GUnique {
 public:
  GUnique() = default;
  explicit GUnique(T* value) : value_(value) {}
  ~GUnique() { reset(); }
  GUnique(const GUnique&) = delete;
  GUnique& operator=(const GUnique&) = delete;
  GUnique(GUnique&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  GUnique& operator=(GUnique&& other) noexcept {
    if (this != &other) {
      reset();
      value_ = std::exchange(other.value_, nullptr);
    }
    return *this;
  }

  void reset(T* value = nullptr) {
    if (value_ != nullptr) Free(value_);
    value_ = value;
  }
  T* get() const { return value_; }
  T* operator->() const { return value_; }
  T* release() { return std::exchange(value_, nullptr); }
  // For out-parameters: frees the current value and hands out its slot.
  T** out() {
    reset();
    return &value_;
  }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  T* value_ = nullptr;
};

inline void free_chars(char* text) { g_free(text); }
inline void free_strv(char** list) { g_strfreev(list); }
inline void free_error(GError* error) { g_error_free(error); }
inline void free_variant(GVariant* value) { g_variant_unref(value); }
inline void free_bytes(GBytes* bytes) { g_bytes_unref(bytes); }

using GChars = GUnique<char, free_chars>;
using GStrv = GUnique<char*, free_strv>;
using GErrorPtr = GUnique<GError, free_error>;
using GVariantPtr = GUnique<GVariant, free_variant>;
using GBytesPtr = GUnique<GBytes, free_bytes>;

// A signal handler connected for the lifetime of this object. The instance
// is watched with a weak pointer, so destroying the owner after the
// instance is already gone does not touch freed memory.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong handler_id) : instance_(instance), id_(handler_id) {
    if (instance_ != nullptr) g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  ~SignalConnection() { disconnect(); }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { take(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      take(other);
    }
    return *this;
  }

  void disconnect() {
    if (instance_ == nullptr) return;
    g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
    if (id_ != 0) g_signal_handler_disconnect(instance_, id_);
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  void take(SignalConnection& other) {
    if (other.instance_ != nullptr)
      g_object_remove_weak_pointer(G_OBJECT(other.instance_), &other.instance_);
    instance_ = std::exchange(other.instance_, nullptr);
    id_ = std::exchange(other.id_, 0);
    if (instance_ != nullptr) g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }

  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// Connects `callback` (any function pointer matching the signal) and
// returns the owning connection.
template <typename Callback>
SignalConnection connect_signal(gpointer instance, const char* signal, Callback callback,
                                gpointer data, bool after = false) {
  gulong id = g_signal_connect_data(instance, signal, G_CALLBACK(callback), data, nullptr,
                                    after ? G_CONNECT_AFTER : GConnectFlags(0));
  return SignalConnection(instance, id);
}

}  // namespace vorlane::shell
