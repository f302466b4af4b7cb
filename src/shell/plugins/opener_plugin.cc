// plugin:opener — addresses and files handed to the desktop, and the link
// handling that sends the page's outside links there.
#include "shell/app_window.h"
#include "shell/bridge_script.h"
#include "shell/logic/url_rules.h"
#include "shell/opener.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

void answer_status(const ReplySinkPtr& reply, const Status& status) {
  if (status.ok())
    reply->answer(Json(nullptr));
  else
    reply->answer(make_error(status.error()));
}

void open_url(PluginCall& call) {
  const std::string url = call.args.string("url");
  // `with` (a program to open it with) is not supported: the desktop's
  // default handler is the only one used.
  const std::optional<std::string> address = opener_address(url);
  if (!address) {
    call.reply->answer(make_error(opener_url_refused(url)));
    return;
  }
  call.shell.open_url(*address,
                      [reply = call.reply](Status status) { answer_status(reply, status); });
}

// Takes `paths` (a list) as the page's wrapper sends it, or a single
// `path`.
void reveal_item_in_dir(PluginCall& call) {
  std::vector<std::string> paths;
  if (call.args.find("paths") != nullptr)
    paths = call.args.string_list("paths");
  else
    paths.push_back(call.args.string("path"));
  reveal_in_file_manager(paths,
                         [reply = call.reply](Status status) { answer_status(reply, status); });
}

void attach(Shell&, AppWindow&, WebKitUserContentManager* content) {
  const std::string source(opener_link_script());
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

Plugin opener_plugin() {
  return Plugin{"opener",
                "opener",
                {{"open_url", &open_url}, {"reveal_item_in_dir", &reveal_item_in_dir}},
                "",
                &attach};
}

}  // namespace vorlane::shell
