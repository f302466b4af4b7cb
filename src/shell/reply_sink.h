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
// A sink of a page's call hands the reply's long strings to the window's
// page texts (logic/bridge_texts.h) and answers with markers in their
// place; the page then takes them a piece at a time. Its long lists of
// like objects go as tables (logic/reply_tables.h).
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
#include "shell/logic/bridge_texts.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef void* gpointer;

namespace vorlane::shell {

class ReplySink {
 public:
  // Keeps references on `reply` and on `view`, the web view the message
  // came from (main thread only). `reply_limit` is the largest reply, in
  // bytes (its long strings counted). Strings longer than `piece_length`
  // bytes go to `texts`, the page texts of that view's page as it is now.
  static std::shared_ptr<ReplySink> create(WebKitScriptMessageReply* reply, WebKitWebView* view,
                                           std::size_t reply_limit,
                                           std::shared_ptr<PageTexts> texts,
                                           std::size_t piece_length);
  // A sink without a page: the reply text ({"ok": ...} or {"err": ...}) goes
  // to `receive` on the main thread. The shell's tests call commands so.
  static std::shared_ptr<ReplySink> create_for_receiver(
      std::function<void(const std::string&)> receive, std::size_t reply_limit);

  ~ReplySink();
  ReplySink(const ReplySink&) = delete;
  ReplySink& operator=(const ReplySink&) = delete;

  // Answers the call with the value or the error; any thread; never throws.
  void answer(Result<Json> outcome) noexcept;

  // Answers with `text` itself as the page's string value, not as a JSON
  // reply (a piece of a reply text); any thread; never throws.
  void answer_text(std::string text) noexcept;

  // Answers by rejecting the page's promise with `text`, no JSON reply
  // around it; any thread; never throws.
  void reject(std::string text) noexcept;

  // True once answer() has been called.
  bool answered() const { return pending_.load() == nullptr; }

 private:
  struct Pending;
  struct Delivery;
  ReplySink(Pending* pending, std::size_t reply_limit)
      : pending_(pending), reply_limit_(reply_limit) {}
  // The reply text of `outcome`, its long strings handed to the page texts.
  std::string reply_text(Result<Json> outcome);
  // Sends `text` to the page on the main thread: as its string value, or
  // as the rejection when `rejected`.
  void send(std::string text, bool rejected) noexcept;
  static void deliver(std::shared_ptr<Pending> pending, std::string text, bool rejected);
  static void on_context_probe(GObject* view, GAsyncResult* result, gpointer data);

  // Owned; taken (and set to null) by the first answer.
  std::atomic<Pending*> pending_;
  std::size_t reply_limit_;
  // Without a page (create_for_receiver) there are none: replies go whole.
  std::shared_ptr<PageTexts> texts_;
  std::uint64_t page_ = 0;
  std::size_t piece_length_ = 0;
};

using ReplySinkPtr = std::shared_ptr<ReplySink>;

}  // namespace vorlane::shell
