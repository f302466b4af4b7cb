#include "documents/read_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/document_limits.h"
#include "base/file_io.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/regular_file.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "documents/file_identity.h"

namespace vorlane {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// How many bytes each byte of a text takes inside a JSON string: a quote, a
// backslash and the five control characters with short escapes two, any
// other control character six ("\u0000"), everything else one.
constexpr std::array<std::uint8_t, 256> kEscapedBytes = [] {
  std::array<std::uint8_t, 256> sizes{};
  for (std::size_t byte = 0; byte < sizes.size(); ++byte) sizes[byte] = byte < 0x20 ? 6 : 1;
  for (const char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) {
    sizes[static_cast<unsigned char>(c)] = 2;
  }
  return sizes;
}();

// Whether `text` would take more than `limit` bytes as a JSON string's
// contents. Counted a megabyte at a time, so a text far over the limit (a
// file of control characters) is refused after its first part.
bool escapes_beyond(std::string_view text, std::uint64_t limit) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::uint64_t length = 0;
  for (std::size_t start = 0; start < text.size(); start += kPiece) {
    const std::string_view piece = text.substr(start, kPiece);
    std::uint32_t piece_length = 0;
    for (const char c : piece) piece_length += kEscapedBytes[static_cast<unsigned char>(c)];
    length += piece_length;
    if (length > limit) return true;
  }
  return false;
}

}  // namespace

Result<TextFileContent> read_text_with_identity(const std::string& path) {
  RegularFileRules rules;
  rules.max_bytes = kMaxDocumentBytes;
  rules.missing_error = "file_not_found";
  Result<RegularFile> file = open_regular_file(path, rules);
  if (!file) return std::move(file).take_error();
  Result<std::string> bytes = read_to_end(file->fd.get(), kMaxDocumentBytes);
  if (!bytes) return std::move(bytes).take_error();
  Result<DecodedText> decoded = decode_text_bytes(std::move(*bytes));
  if (!decoded) return std::move(decoded).take_error();
  if (escapes_beyond(decoded->text, kMaxDocumentReplyBytes)) {
    return make_error("file_too_large");
  }
  return TextFileContent{std::move(*decoded), file_identity_of(file->fd.get())};
}

Result<std::optional<std::string>> find_renamed_file(const std::string& path,
                                                     const std::string& identity) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return std::optional<std::string>();
  if (errno != ENOENT) return make_error(last_os_error_text());

  std::optional<std::string> folder = path_parent(path);
  if (!folder) return std::optional<std::string>();
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder->c_str()));
  if (!dir) {
    if (errno == ENOENT) return std::optional<std::string>();
    return make_error(last_os_error_text());
  }

  std::optional<std::string> match;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return make_error(last_os_error_text());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    const std::string candidate = join_path(*folder, name);
    UniqueFd fd(::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.valid()) continue;
    struct stat candidate_info;
    if (::fstat(fd.get(), &candidate_info) != 0 || !S_ISREG(candidate_info.st_mode)) continue;
    if (file_identity_from_stat(candidate_info) != identity) continue;
    if (match) return std::optional<std::string>();
    match = candidate;
  }
  if (!match) return std::optional<std::string>();
  return std::optional<std::string>(lossy_utf8(*match));
}

}  // namespace vorlane
