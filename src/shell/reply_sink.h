// The one answer to one page call.
//
// A call may be answered from any thread (asynchronous commands reply from
// the runtime's workers), but the WebKit reply object and the script
// engine's values may only be touched on the main thread. The sink
// therefore turns the answer into its text at once and posts the delivery
// to the main thread. The first answer wins; later ones are ignored; a sink
// dropped without an answer still answers with an error, so the page's
// promise always settles exactly once, also when the page has gone
// meanwhile (the reply is then simply discarded).
//
// A reply text longer than the bridge limit is answered with an error
// instead (see encode_reply_within): the page could not hold it.
//
// The reply value is made in WebKit's current shared script context only,
// found by a round trip through the page (see reply_sink.cc for why any
// other context corrupts memory).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/result.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef void* gpointer;

namespace vorlane::shell {

class ReplySink {
 public:
  // Keeps references on `reply` and on `view`, the web view the message
  // came from (main thread only). `reply_limit` is the largest reply text,
  // in bytes.
  static std::shared_ptr<ReplySink> create(WebKitScriptMessageReply* reply, WebKitWebView* view,
                                           std::size_t reply_limit);
  // A sink without a page: the reply text ({"ok": ...} or {"err": ...}) goes
  // to `receive` on the main thread. The shell's tests call commands so.
  static std::shared_ptr<ReplySink> create_for_receiver(
      std::function<void(const std::string&)> receive, std::size_t reply_limit);

  ~ReplySink();
  ReplySink(const ReplySink&) = delete;
  ReplySink& operator=(const ReplySink&) = delete;

  // Answers the call with the value or the error; any thread; never throws.
  void answer(const Result<Json>& outcome) noexcept;

  // True once answer() has been called.
  bool answered() const { return pending_.load() == nullptr; }

 private:
  struct Pending;
  struct Delivery;
  ReplySink(Pending* pending, std::size_t reply_limit)
      : pending_(pending), reply_limit_(reply_limit) {}
  static void deliver(std::shared_ptr<Pending> pending, std::string text);
  static void on_context_probe(GObject* view, GAsyncResult* result, gpointer data);

  // Owned; taken (and set to null) by the first answer.
  std::atomic<Pending*> pending_;
  std::size_t reply_limit_;
};

using ReplySinkPtr = std::shared_ptr<ReplySink>;

}  // namespace vorlane::shell
