#include "shell/reply_sink.h"

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include "shell/logic/bridge_message.h"
#include "shell/main_thread.h"

namespace vorlane::shell {

// The WebKit side of a pending reply. Created, used and freed on the main
// thread only.
struct ReplySink::Handle {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  ~Handle() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

std::shared_ptr<ReplySink> ReplySink::create(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto* handle = new Handle{webkit_script_message_reply_ref(reply),
                            static_cast<JSCContext*>(g_object_ref(context))};
  return std::shared_ptr<ReplySink>(new ReplySink(handle));
}

ReplySink::~ReplySink() {
  // Only reached when the owner dropped the call unanswered: a bug, but the
  // page must not wait forever.
  if (!answered()) answer(make_error("the call ended without a reply"));
}

void ReplySink::answer(const Result<Json>& outcome) {
  Handle* handle = handle_.exchange(nullptr);
  if (handle == nullptr) return;
  std::string text = encode_reply(outcome);
  post_to_main([handle, text = std::move(text)]() mutable { deliver(handle, std::move(text)); });
}

void ReplySink::deliver(Handle* handle, std::string text) {
  JSCValue* value = jsc_value_new_string(handle->context, text.c_str());
  webkit_script_message_reply_return_value(handle->reply, value);
  g_object_unref(value);
  delete handle;
}

}  // namespace vorlane::shell
