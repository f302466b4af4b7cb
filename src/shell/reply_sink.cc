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

// WebKit's UI process reads and writes the values of script messages in
// one shared script context of its own: a message's value is made in it,
// and webkit_script_message_reply_return_value() serializes the reply
// value with whichever shared context is current at that moment, whatever
// context the value was made in. WebKit drops that context after some
// seconds without use and makes a new one (a new script VM) on the next
// use. A reply value made in the message's context after such a change is
// read by the new VM: its strings are entered in the new VM's atom table
// while the old VM still owns them, and freeing either VM later frees them
// a second time (crashes in JSC::VM::~VM from WebKit's idle release, in
// reply delivery and in releasing the reply).
//
// So a reply value is only ever made in a context that is the current one
// at that moment, checked against the global context WebKit reports as
// current; asking counts as a use, and while replies are pending the
// context is kept in use, so it changes only after a long stall of the
// main thread.

// The shared context WebKit uses now. The call is deprecated as a way to
// run scripts; here it only identifies the context (and keeps it in use).
JSGlobalContextRef current_shared_context(WebKitWebView* view) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return webkit_web_view_get_javascript_global_context(view);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// A script context of the shell's with the shared global context it wraps
// (compared by address only; the reference on `context` keeps it alive, so
// the address cannot be reused meanwhile).
struct KnownContext {
  GObjectPtr<JSCContext> context;
  JSGlobalContextRef global = nullptr;
};

// Main thread only: the context of the latest message, which serves
// replies to older messages when the shared context changed since, and
// the keep-alive while replies are pending.
struct SharedContextWatch {
  KnownContext latest;
  GObjectPtr<WebKitWebView> view;  // any view will do: the context is process-wide
  std::size_t pending_replies = 0;
  guint keepalive_source = 0;

  static SharedContextWatch& instance() {
    static auto* watch = new SharedContextWatch();  // never destroyed, like the main loop
    return *watch;
  }

  void reply_added() {
    if (++pending_replies == 1 && keepalive_source == 0)
      // WebKit drops the context after ten idle seconds; a use every two
      // keeps it while the main loop runs.
      keepalive_source = g_timeout_add_seconds(2, &SharedContextWatch::keep_alive, this);
  }

  void reply_removed() {
    if (pending_replies > 0) --pending_replies;
    if (pending_replies == 0 && keepalive_source != 0) {
      g_source_remove(keepalive_source);
      keepalive_source = 0;
    }
  }

  static gboolean keep_alive(gpointer data) {
    auto* self = static_cast<SharedContextWatch*>(data);
    if (self->view) current_shared_context(self->view.get());
    return G_SOURCE_CONTINUE;
  }
};

}  // namespace

// The WebKit side of a pending reply: a reference on the reply object and
// the context of its message. Created, used and freed on the main thread
// only.
struct ReplySink::Pending {
  Pending() { SharedContextWatch::instance().reply_added(); }
  ~Pending() { SharedContextWatch::instance().reply_removed(); }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  ScriptMessageReplyPtr reply;
  KnownContext message_context;
  GObjectPtr<WebKitWebView> view;
};

std::shared_ptr<ReplySink> ReplySink::create(WebKitScriptMessageReply* reply, JSCContext* context,
                                             WebKitWebView* view, std::size_t reply_limit) {
  auto pending = std::make_unique<Pending>();
  pending->reply = ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply));
  pending->view = GObjectPtr<WebKitWebView>::ref(view);
  // The message's value was just made in the current shared context.
  pending->message_context = KnownContext{GObjectPtr<JSCContext>::ref(context),
                                          current_shared_context(view)};
  SharedContextWatch& watch = SharedContextWatch::instance();
  watch.latest = pending->message_context;
  watch.view = pending->view;
  return std::shared_ptr<ReplySink>(new ReplySink(pending.release(), reply_limit));
}

void ReplySink::note_main_thread_busy_end(WebKitWebView* view) {
  // After a long command the shared context's idle time counts from the
  // message, not from now; using it here keeps it for the replies.
  if (SharedContextWatch::instance().pending_replies > 0) current_shared_context(view);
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
  const JSGlobalContextRef current = current_shared_context(pending.view.get());
  const KnownContext& latest = SharedContextWatch::instance().latest;
  JSCContext* context = nullptr;
  if (pending.message_context.global == current)
    context = pending.message_context.context.get();
  else if (latest.global == current)
    context = latest.context.get();
  if (context == nullptr) {
    // No context of the shell's is the current one (the main thread stood
    // still longer than WebKit keeps it, and no message came since): a
    // value made elsewhere would corrupt it. The error needs no script
    // value.
    webkit_script_message_reply_return_error_message(
        pending.reply.get(), "the reply was lost while the program was busy; try again");
    return;
  }
  // The bytes are only read while the value is made: no copy.
  const GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(context, bytes.get()));
  if (value)
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
  else
    webkit_script_message_reply_return_error_message(pending.reply.get(),
                                                     "the reply could not be passed to the page");
}

}  // namespace vorlane::shell
