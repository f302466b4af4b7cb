#include "shell/window_registry.h"

#include "shell/app_window.h"

namespace vorlane::shell {

WindowRegistry::WindowRegistry() = default;
WindowRegistry::~WindowRegistry() = default;

bool WindowRegistry::add(std::unique_ptr<AppWindow> window) {
  const std::string label = window->label();
  return windows_.emplace(label, std::move(window)).second;
}

AppWindow* WindowRegistry::find(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::unique_ptr<AppWindow> WindowRegistry::take(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  auto window = std::move(it->second);
  windows_.erase(it);
  return window;
}

std::vector<std::string> WindowRegistry::labels() const {
  std::vector<std::string> labels;
  labels.reserve(windows_.size());
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

}  // namespace vorlane::shell
