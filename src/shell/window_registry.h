// The open windows of the program, by label.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorlane::shell {

class AppWindow;

// Main thread only.
class WindowRegistry {
 public:
  WindowRegistry();
  ~WindowRegistry();

  // Registers `window` under its label; false (and nothing changed) when
  // the label is taken.
  bool add(std::unique_ptr<AppWindow> window);
  // The window with exactly this label, or nullptr.
  AppWindow* find(const std::string& label) const;
  // Removes and returns the window (nullptr when absent).
  std::unique_ptr<AppWindow> take(const std::string& label);
  // A snapshot of the labels, sorted.
  std::vector<std::string> labels() const;
  bool empty() const { return windows_.empty(); }

 private:
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
};

}  // namespace vorlane::shell
