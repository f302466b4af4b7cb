#include "shell/reply_sink.h"

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <optional>
#include <utility>

#include "shell/gobject_ptr.h"
#include "shell/logic/bridge_limits.h"
#include "shell/logic/bridge_message.h"
#include "shell/logic/reply_tables.h"
#include "shell/main_thread.h"

namespace vorlane::shell {
namespace {

void unref_reply(WebKitScriptMessageReply* reply) { webkit_script_message_reply_unref(reply); }
using ScriptMessageReplyPtr = GUnique<WebKitScriptMessageReply, unref_reply>;

// Why a reply value is not simply made in the message's script context:
//
// WebKit's UI process reads and writes script values in one shared script
// context of its own (a script VM). A message's value is made in it, and
// webkit_script_message_reply_return_value() serializes the reply value
// with whichever shared context is current at that moment, whatever context
// the value was made in. WebKit drops that context after ten seconds
// without use and makes a new one on the next use. The shell used to keep
// the message's context until the reply was ready and make the value there;
// a reply ready after such a change (a long command on the main thread, an
// AI request, a PDF export) was then read by another VM than its own, which
// enters the value's strings in its own tables while the first VM still
// owns them, and freeing either VM frees them again: the crashes in reply
// delivery, in releasing the reply and in JSC::VM::~VM from WebKit's idle
// release of the context.
//
// No WebKit call names the current shared context, but every value WebKit
// reads from the page is made in it. So each reply first has the page
// evaluate a constant; in the callback, the result's context is current,
// and the reply value is made and returned in that same main-loop turn,
// before WebKit can drop the context. The round trip also delivers the
// reply after every script the shell sent the page before it (events and
// channel messages).
constexpr const char* kContextProbe = "0";

}  // namespace

// The WebKit side of a pending reply: a reference on the reply object and
// on the web view the message came from, or, without a page, the receiver
// of the reply text. Created, used and freed on the main thread only.
struct ReplySink::Pending {
  ScriptMessageReplyPtr reply;
  GObjectPtr<WebKitWebView> view;
  std::function<void(const std::string&)> receive;
};

std::shared_ptr<ReplySink> ReplySink::create(WebKitScriptMessageReply* reply, WebKitWebView* view,
                                             std::size_t reply_limit,
                                             std::shared_ptr<PageTexts> texts,
                                             std::size_t piece_length) {
  auto pending = std::make_unique<Pending>();
  pending->reply = ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply));
  pending->view = GObjectPtr<WebKitWebView>::ref(view);
  auto sink = std::shared_ptr<ReplySink>(new ReplySink(pending.release(), reply_limit));
  if (texts) {
    sink->page_ = texts->page();
    sink->texts_ = std::move(texts);
    sink->piece_length_ = piece_length;
  }
  return sink;
}

std::shared_ptr<ReplySink> ReplySink::create_for_receiver(
    std::function<void(const std::string&)> receive, std::size_t reply_limit) {
  auto pending = std::make_unique<Pending>();
  pending->receive = std::move(receive);
  return std::shared_ptr<ReplySink>(new ReplySink(pending.release(), reply_limit));
}

ReplySink::~ReplySink() {
  // Only reached when the owner dropped the call unanswered: a bug, but the
  // page must not wait forever.
  if (!answered()) answer(make_error("the call ended without a reply"));
}

std::string ReplySink::reply_text(Result<Json> outcome) {
  if (!texts_ || !outcome.ok()) return encode_reply_within(outcome, reply_limit_);
  std::size_t moved_bytes = 0;
  std::optional<Json> moved = texts_->take_texts_out(*outcome, piece_length_, page_, moved_bytes);
  if (!moved) return encode_reply(make_error("the page did not take the reply"));
  const auto forget = [&] {
    for (const Json& text : *moved) texts_->forget_reply_text(text.at(0).get<std::uint64_t>());
  };
  try {
    // Tables are taken after the texts: by then no string of the reply's
    // own starts like a marker.
    const std::string tables = take_tables_out(*outcome);
    if (moved->empty() && tables.empty()) return encode_reply_within(outcome, reply_limit_);
    std::string text = encode_reply(outcome);
    text.pop_back();  // the envelope's closing brace, to add its other members
    if (!moved->empty()) {
      text += R"(,"texts":)";
      text += moved->dump();
    }
    if (!tables.empty()) {
      text += R"(,"tables":)";
      text += tables;
    }
    text += '}';
    const std::size_t bytes = text.size() + moved_bytes;
    if (bytes <= reply_limit_) return text;
    forget();
    return encode_reply(make_error("the reply is too large for the page (" + std::to_string(bytes) +
                                   " bytes; the limit is " + std::to_string(reply_limit_) + ")"));
  } catch (const std::exception& e) {
    forget();
    return encode_reply(make_error(std::string("the reply could not be written: ") + e.what()));
  }
}

void ReplySink::answer(Result<Json> outcome) noexcept {
  if (answered()) return;
  // Written before the call is taken, so that even a failure to write it
  // leaves an answer to send.
  std::string text;
  try {
    text = reply_text(std::move(outcome));
  } catch (...) {
    text = R"({"err":"the reply could not be written"})";
  }
  send(std::move(text), false);
}

void ReplySink::answer_text(std::string text) noexcept { send(std::move(text), false); }

void ReplySink::reject(std::string text) noexcept { send(std::move(text), true); }

void ReplySink::send(std::string text, bool rejected) noexcept {
  std::shared_ptr<Pending> pending(pending_.exchange(nullptr));
  if (!pending) return;
  // The task owns the pending reply; tasks run (and are dropped) on the
  // main thread only.
  post_to_main([pending, text = std::move(text), rejected]() mutable {
    deliver(std::move(pending), std::move(text), rejected);
  });
}

// A reply waiting for the page's answer to the context probe.
struct ReplySink::Delivery {
  std::shared_ptr<Pending> pending;
  std::string text;
};

void ReplySink::deliver(std::shared_ptr<Pending> pending, std::string text, bool rejected) {
  if (pending->receive) {
    pending->receive(rejected ? encode_reply(make_error(std::move(text))) : text);
    return;
  }
  if (rejected) {
    // An error message is no script value: no probe needed.
    webkit_script_message_reply_return_error_message(pending->reply.get(), text.c_str());
    return;
  }
  WebKitWebView* view = pending->view.get();
  auto* delivery = new Delivery{std::move(pending), std::move(text)};
  webkit_web_view_evaluate_javascript(view, kContextProbe, -1, nullptr, nullptr, nullptr,
                                      &ReplySink::on_context_probe, delivery);
}

void ReplySink::on_context_probe(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  WebKitScriptMessageReply* reply = delivery->pending->reply.get();
  GErrorPtr error;
  auto probe = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  if (!probe) {
    // The page is gone or cannot run scripts: nothing can receive a value.
    // The error needs no script value.
    webkit_script_message_reply_return_error_message(reply, "the page did not take the reply");
    return;
  }
  JSCContext* current = jsc_value_get_context(probe.get());
  // The bytes are only read while the value is made: no copy.
  const std::string& text = delivery->text;
  const GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(current, bytes.get()));
  if (value)
    webkit_script_message_reply_return_value(reply, value.get());
  else
    webkit_script_message_reply_return_error_message(reply,
                                                     "the reply could not be passed to the page");
}

}  // namespace vorlane::shell
