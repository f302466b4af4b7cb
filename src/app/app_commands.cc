// Bodies of the two commands that belong to the dispatcher itself.
#include "ai/ai_registry.h"
#include "app/startup_file.h"
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply get_startup_file(CommandContext& context, const Args&) {
  auto path = take_startup_file(context.state);
  return path ? Json(*path) : Json(nullptr);
}

Reply cancel_ai_request(CommandContext&, const Args& args) {
  const std::string request_id = args.string("requestId");
  std::shared_ptr<AbortHandle> handle;
  {
    auto& table = ai_requests();
    std::lock_guard lock(table.mutex);
    auto it = table.value.find(request_id);
    if (it != table.value.end()) {
      handle = std::move(it->second);
      table.value.erase(it);
    } else {
      // The generation's task may not have registered yet; it ends at once
      // when it does.
      ai::remember_unmatched_ai_cancel(request_id);
    }
  }
  if (handle) handle->abort();
  return Json(nullptr);
}

}  // namespace vorlane::commands
