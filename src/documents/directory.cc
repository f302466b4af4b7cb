#include "documents/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/utf8.h"

namespace vorlane {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Lower-cases names by the full Unicode rules (root locale, final sigma
// included). One map serves a whole listing: opening ICU's map for each of
// 20,000 names cost more than reading the folder.
class NameLowerCase {
 public:
  NameLowerCase() {
    UErrorCode status = U_ZERO_ERROR;
    map_.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    if (U_FAILURE(status)) map_.reset();
  }

  // The lower-case form of UTF-8 `name`; the name itself if ICU fails.
  // ASCII names (most file names) are lowered byte by byte, which is what
  // the Unicode rules give them.
  std::string operator()(const std::string& name) const {
    if (std::all_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      std::string lower = name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return lower;
    }
    if (!map_) return name;
    std::string lower(name.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      UErrorCode status = U_ZERO_ERROR;
      const int32_t length =
          ucasemap_utf8ToLower(map_.get(), lower.data(), static_cast<int32_t>(lower.size()),
                               name.data(), static_cast<int32_t>(name.size()), &status);
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.resize(static_cast<std::size_t>(length));
        continue;
      }
      if (U_FAILURE(status)) return name;
      lower.resize(static_cast<std::size_t>(length));
      return lower;
    }
    return name;
  }

 private:
  std::unique_ptr<UCaseMap, CaseMapCloser> map_;
};

}  // namespace

Json dir_entry_json(const DirEntry& entry) {
  Json json = Json::object();
  json["name"] = entry.name;
  json["path"] = entry.path;
  json["is_dir"] = entry.is_dir;
  return json;
}

Json dir_entries_json(std::vector<DirEntry> entries) {
  // Built in place, each object's three members in room made for them:
  // a listing of 20,000 entries otherwise spends as long growing arrays
  // as reading the folder.
  Json reply = Json::array();
  auto& items = reply.get_ref<Json::array_t&>();
  items.reserve(entries.size());
  for (DirEntry& entry : entries) {
    Json& item = items.emplace_back(Json::value_t::object);
    auto& members = item.get_ref<Json::object_t&>();
    members.reserve(3);
    members.emplace_back("name", std::move(entry.name));
    members.emplace_back("path", std::move(entry.path));
    members.emplace_back("is_dir", entry.is_dir);
  }
  return reply;
}

bool dir_entry_less(const DirEntry& a, const DirEntry& b) {
  if (a.is_dir != b.is_dir) return a.is_dir;
  // UTF-8 byte order is code point order.
  const NameLowerCase lower_case;
  return lower_case(a.name) < lower_case(b.name);
}

Result<std::vector<DirEntry>> list_directory(const std::string& path) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return make_error(last_os_error_text());
  // Every block made here is fresh memory the system must hand over page
  // by page (large freed blocks go back to it), which cost more than the
  // reading itself: the listing is built once and sorted where it stands,
  // each text is made once, and only names that change when lower-cased
  // get a sort key of their own.
  std::vector<DirEntry> entries;
  std::vector<std::string> keys;
  const NameLowerCase lower_case;
  const bool valid_folder = is_valid_utf8(path);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return make_error(last_os_error_text());
      break;
    }
    const std::string_view raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    bool is_dir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info;
      is_dir = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(info.st_mode);
    }
    const bool valid = is_valid_utf8(raw);
    DirEntry& added = entries.emplace_back();
    added.name = valid ? std::string(raw) : lossy_utf8(raw);
    added.path = valid && valid_folder ? join_path(path, raw) : lossy_utf8(join_path(path, raw));
    added.is_dir = is_dir;
    std::string key = lower_case(added.name);
    keys.push_back(key == added.name ? std::string() : std::move(key));
  }
  // Indices are sorted, each key computed once; ties go by index, which
  // keeps the folder's own order as a stable sort would.
  const auto key_of = [&](std::uint32_t index) -> const std::string& {
    return keys[index].empty() ? entries[index].name : keys[index];
  };
  std::vector<std::uint32_t> order(entries.size());
  for (std::uint32_t index = 0; index < order.size(); ++index) order[index] = index;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (entries[a].is_dir != entries[b].is_dir) return entries[a].is_dir;
    const int compared = key_of(a).compare(key_of(b));
    return compared != 0 ? compared < 0 : a < b;
  });
  // The entries are put in that order where they are, one cycle of the
  // permutation at a time; a placed position is marked by pointing at
  // itself.
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    DirEntry held = std::move(entries[start]);
    std::uint32_t at = start;
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      entries[at] = std::move(entries[from]);
      order[at] = at;
      at = from;
    }
    entries[at] = std::move(held);
    order[at] = at;
  }
  return entries;
}

Result<bool> path_is_directory(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return make_error(last_os_error_text());
  return S_ISDIR(info.st_mode);
}

}  // namespace vorlane
