// Which of the clipboard's offered formats the shell reads as an image.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlane::shell {

// The target to read an image with, from the targets (format names) the
// clipboard's owner offers: "image/png" when offered, since every owner
// that converts images offers it and the page stores it without loss;
// otherwise the first target whose name starts with "image/" (compared
// without case); nullopt when none is an image.
std::optional<std::string> clipboard_image_target(const std::vector<std::string>& targets);

}  // namespace vorlane::shell
