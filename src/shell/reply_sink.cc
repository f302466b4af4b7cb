#include "shell/reply_sink.h"

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "shell/gobject_ptr.h"
#include "shell/logic/bridge_limits.h"
#include "shell/main_thread.h"

namespace vorlane::shell {
namespace {

void unref_reply(WebKitScriptMessageReply* reply) { webkit_script_message_reply_unref(reply); }
using ScriptMessageReplyPtr = GUnique<WebKitScriptMessageReply, unref_reply>;

}  // namespace

// The WebKit side of a pending reply: a reference on the reply object and
// on the script context the reply value is made in (the message's own).
// Created, used and freed on the main thread only.
struct ReplySink::Pending {
  ScriptMessageReplyPtr reply;
  GObjectPtr<JSCContext> context;
};

std::shared_ptr<ReplySink> ReplySink::create(WebKitScriptMessageReply* reply, JSCContext* context,
                                             std::size_t reply_limit) {
  auto pending = std::make_unique<Pending>();
  pending->reply = ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply));
  pending->context = GObjectPtr<JSCContext>::ref(context);
  return std::shared_ptr<ReplySink>(new ReplySink(pending.release(), reply_limit));
}

ReplySink::~ReplySink() {
  // Only reached when the owner dropped the call unanswered: a bug, but the
  // page must not wait forever.
  if (!answered()) answer(make_error("the call ended without a reply"));
}

void ReplySink::answer(const Result<Json>& outcome) noexcept {
  if (answered()) return;
  // Written before the call is taken, so that even a failure to write it
  // leaves an answer to send.
  std::string text = encode_reply_within(outcome, reply_limit_);
  std::shared_ptr<Pending> pending(pending_.exchange(nullptr));
  if (!pending) return;
  // The task owns the pending reply; tasks run (and are dropped) on the
  // main thread only.
  post_to_main([pending, text = std::move(text)] { deliver(*pending, text); });
}

void ReplySink::deliver(Pending& pending, const std::string& text) {
  // The bytes are only read while the value is made: no copy.
  const GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
  auto value =
      GObjectPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(pending.context.get(), bytes.get()));
  if (value)
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
  else
    webkit_script_message_reply_return_error_message(pending.reply.get(),
                                                     "the reply could not be passed to the page");
}

}  // namespace vorlane::shell
