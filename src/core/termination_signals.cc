#include "core/termination_signals.h"

#include <glib-unix.h>
#include <signal.h>

namespace vorlane {

void quit_on_termination_signals(std::function<void()> quit) {
  // Lives as long as the process: the sources are never removed.
  auto* handler = new std::function<void()>(std::move(quit));
  const auto on_signal = [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGTERM, on_signal, handler);
  g_unix_signal_add(SIGINT, on_signal, handler);
}

}  // namespace vorlane
