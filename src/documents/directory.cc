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

namespace {

// A folder as read, before it is put in order: each entry's name and kind
// (its path is joined once the entry is known to be wanted), and a sort key
// for each name that lower-casing changes (empty for the others, whose key
// is the name itself).
struct FolderContents {
  std::vector<DirEntry> entries;
  std::vector<std::string> keys;
  std::string folder_text;  // the folder's path as text, U+FFFD for bad bytes
};

// Reads folder `path` once ("." and ".." left out). A failure to open it or
// to read the next entry is the operating system's text; nothing partial is
// kept.
Result<FolderContents> read_folder(const std::string& path) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return make_error(last_os_error_text());
  // Every block made here is fresh memory the system must hand over page
  // by page (large freed blocks go back to it), which cost more than the
  // reading itself: each text is made once, and only names that change
  // when lower-cased get a sort key of their own.
  FolderContents contents;
  contents.folder_text = is_valid_utf8(path) ? path : lossy_utf8(path);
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
    DirEntry& added = contents.entries.emplace_back();
    added.name = is_valid_utf8(raw) ? std::string(raw) : lossy_utf8(raw);
    added.is_dir = is_dir;
    std::string key = lower_case(added.name);
    contents.keys.push_back(key == added.name ? std::string() : std::move(key));
  }
  return contents;
}

// The listing order over the indices of a folder's entries: folders first,
// then by key (UTF-8 byte order is code point order), ties by index, which
// keeps the folder's own order as a stable sort would. Each key is computed
// once, when the folder is read.
class ListingOrder {
 public:
  explicit ListingOrder(const FolderContents& contents) : contents_(contents) {}

  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const std::vector<DirEntry>& entries = contents_.entries;
    if (entries[a].is_dir != entries[b].is_dir) return entries[a].is_dir;
    const int compared = key_of(a).compare(key_of(b));
    return compared != 0 ? compared < 0 : a < b;
  }

 private:
  const std::string& key_of(std::uint32_t index) const {
    return contents_.keys[index].empty() ? contents_.entries[index].name : contents_.keys[index];
  }

  const FolderContents& contents_;
};

// 0, 1, ... size - 1.
std::vector<std::uint32_t> entry_indices(std::size_t size) {
  std::vector<std::uint32_t> indices(size);
  for (std::uint32_t index = 0; index < indices.size(); ++index) indices[index] = index;
  return indices;
}

// The entry's path: the folder's text joined with the name's. Bad bytes
// never reach across the separator (an ASCII byte ends every ill-formed
// sequence), so this is the joined bytes made text as well.
void join_entry_path(const FolderContents& contents, DirEntry& entry) {
  entry.path = join_path(contents.folder_text, entry.name);
}

}  // namespace

Result<std::vector<DirEntry>> list_directory(const std::string& path) {
  Result<FolderContents> read = read_folder(path);
  if (!read) return std::move(read).take_error();
  FolderContents& contents = *read;
  std::vector<DirEntry>& entries = contents.entries;
  std::vector<std::uint32_t> order = entry_indices(entries.size());
  std::sort(order.begin(), order.end(), ListingOrder(contents));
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
  for (DirEntry& entry : entries) join_entry_path(contents, entry);
  return std::move(entries);
}

Result<DirectoryHead> list_directory_head(const std::string& path, std::size_t count) {
  Result<FolderContents> read = read_folder(path);
  if (!read) return std::move(read).take_error();
  FolderContents& contents = *read;
  std::vector<std::uint32_t> order = entry_indices(contents.entries.size());
  // Only the head is put in order: a partial sort of 20,000 entries for the
  // first 200 costs a fraction of sorting them all.
  const std::size_t taken = std::min(count, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(taken), order.end(),
                    ListingOrder(contents));
  DirectoryHead head;
  head.total = contents.entries.size();
  head.entries.reserve(taken);
  for (std::size_t i = 0; i < taken; ++i) {
    DirEntry& entry = head.entries.emplace_back(std::move(contents.entries[order[i]]));
    join_entry_path(contents, entry);
  }
  return head;
}

Result<bool> path_is_directory(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return make_error(last_os_error_text());
  return S_ISDIR(info.st_mode);
}

}  // namespace vorlane
