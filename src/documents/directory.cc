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
  std::vector<DirEntry> found;
  // The sort key of each entry, empty where it is the name itself (a name
  // without upper-case letters), which spares most names a second string.
  std::vector<std::string> keys;
  const NameLowerCase lower_case;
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
    found.push_back({lossy_utf8(raw), lossy_utf8(join_path(path, raw)), is_dir});
    std::string key = lower_case(found.back().name);
    keys.push_back(key == found.back().name ? std::string() : std::move(key));
  }
  // Each key is computed once, and the sort moves indices rather than
  // entries; the order is the same as lower-casing anew in every comparison.
  const auto key_of = [&](std::uint32_t index) -> const std::string& {
    return keys[index].empty() ? found[index].name : keys[index];
  };
  std::vector<std::uint32_t> order(found.size());
  for (std::uint32_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (found[a].is_dir != found[b].is_dir) return found[a].is_dir;
    return key_of(a) < key_of(b);
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(found.size());
  for (const std::uint32_t index : order) sorted.push_back(std::move(found[index]));
  return sorted;
}

Result<bool> path_is_directory(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return make_error(last_os_error_text());
  return S_ISDIR(info.st_mode);
}

}  // namespace vorlane
