// The one answer to one page call.
//
// A call may be answered from any thread (asynchronous commands reply from
// the runtime's workers), but the WebKit reply object may only be touched
// on the main thread. The sink therefore turns the answer into its text at
// once and posts the delivery to the main thread. The first answer wins;
// later ones are ignored; a sink dropped without an answer still answers
// with an error, so the page's promise always settles exactly once, also
// when the page has gone meanwhile (the reply is then simply discarded).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/result.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace vorlane::shell {

class ReplySink {
 public:
  // Keeps references on `reply` and `context` (main thread only).
  static std::shared_ptr<ReplySink> create(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ReplySink();
  ReplySink(const ReplySink&) = delete;
  ReplySink& operator=(const ReplySink&) = delete;

  // Answers the call with the value or the error; any thread.
  void answer(const Result<Json>& outcome);

  // True once answer() has been called.
  bool answered() const { return handle_.load() == nullptr; }

 private:
  struct Handle;
  explicit ReplySink(Handle* handle) : handle_(handle) {}
  static void deliver(Handle* handle, std::string text);

  std::atomic<Handle*> handle_;
};

using ReplySinkPtr = std::shared_ptr<ReplySink>;

}  // namespace vorlane::shell
