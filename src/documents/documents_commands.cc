// The documents commands: argument decoding and JSON replies around the
// plain functions of the documents modules.
#include <filesystem>
#include <system_error>

#include "base/atomic_write.h"
#include "base/reply.h"
#include "core/command_bodies.h"
#include "documents/content_hash.h"
#include "documents/directory.h"
#include "documents/file_operations.h"
#include "documents/file_stamp.h"
#include "documents/read_text.h"
#include "documents/save.h"
#include "documents/text_encoding.h"
#include "documents/text_versions.h"

namespace vorlane::commands {
namespace {

Json optional_string_json(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Reply list_dir(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  Result<std::vector<DirEntry>> entries = list_directory(path);
  if (!entries) return std::move(entries).take_error();
  return dir_entries_json(std::move(*entries));
}

Reply list_dir_head(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  const std::uint32_t count = args.decode("count", [](const Json& value) {
    const std::uint32_t decoded = decode_u32(value);
    // A head of nothing would tell the caller only the total, and an
    // answer of none for a folder that holds entries reads as empty.
    if (decoded == 0) throw DecodeError("invalid value: integer `0`, expected at least 1");
    return decoded;
  });
  Result<DirectoryHead> head = list_directory_head(path, count);
  if (!head) return std::move(head).take_error();
  Json reply = Json::object();
  reply["entries"] = dir_entries_json(std::move(head->entries));
  reply["total"] = head->total;
  return reply;
}

Reply read_file(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  Result<TextFileContent> content = read_text_with_identity(path);
  if (!content) return std::move(content).take_error();
  return Json(std::move(content->decoded.text));
}

Reply write_file(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  const std::string content = args.string("content");
  return null_or_error(write_file_atomically(path, content));
}

Reply write_binary(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  const std::vector<std::uint8_t> data = args.byte_list("data");
  return null_or_error(write_new_binary_file(
      path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
}

Reply read_text_file(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  const std::optional<std::string> version = args.optional_string("textVersion");
  Result<TextFileContent> content = read_text_with_identity(path);
  if (!content) return std::move(content).take_error();
  if (version && content->decoded.text.size() >= kVersionedTextBytes)
    remember_text_version(*version, content_hash(content->decoded.text));
  Json reply = Json::object();
  reply["content"] = std::move(content->decoded.text);
  reply["encoding"] = text_encoding_json(content->decoded.encoding);
  reply["fileIdentity"] = optional_string_json(content->file_identity);
  return reply;
}

Reply write_text_file(CommandContext& context, const Args& args) {
  const std::string path = args.string("path");
  std::string content = args.string("content");
  const TextEncoding encoding = args.decode("encoding", [](const Json& value) {
    TextEncoding decoded;
    decode_record(value, "TextEncoding",
                  {{"name", true, [&](const Json& field) { decoded.name = decode_string(field); }},
                   {"bom", true, [&](const Json& field) { decoded.bom = decode_bool(field); }}});
    return decoded;
  });
  ExpectedText expected;
  expected.content = args.optional_string("expectedContent");
  const std::optional<std::string> expected_version = args.optional_string("expectedVersion");
  if (!expected.content && expected_version) {
    expected.hash = text_version_hash(*expected_version);
    if (!expected.hash) return make_error("text_version_unknown");
  }
  // The hash of the text as saved (lone surrogates already U+FFFD), for
  // the version the page names it by: made by the save, beside its work.
  const std::optional<std::string> version = args.optional_string("textVersion");
  std::string saved_hash;
  Result<std::optional<std::string>> identity =
      save_text_file(path, std::move(content), encoding, expected,
                     save_journal_folders(context.paths), nullptr, version ? &saved_hash : nullptr);
  if (!identity) return std::move(identity).take_error();
  if (version) remember_text_version(*version, std::move(saved_hash));
  return optional_string_json(*identity);
}

Reply find_renamed_file(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  const std::string identity = args.string("identity");
  Result<std::optional<std::string>> found = vorlane::find_renamed_file(path, identity);
  if (!found) return std::move(found).take_error();
  return optional_string_json(*found);
}

Reply file_stamp(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  Result<std::optional<std::string>> stamp = vorlane::file_stamp(path);
  if (!stamp) return std::move(stamp).take_error();
  return optional_string_json(*stamp);
}

Reply is_directory(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  Result<bool> is_dir = path_is_directory(path);
  if (!is_dir) return std::move(is_dir).take_error();
  return Json(*is_dir);
}

Reply create_dir(CommandContext&, const Args& args) {
  const std::string parent_dir = args.string("parentDir");
  const std::string name = args.string("name");
  return null_or_error(create_directory_named(parent_dir, name));
}

Reply create_file(CommandContext&, const Args& args) {
  const std::string parent_dir = args.string("parentDir");
  const std::string name = args.string("name");
  const std::string content = args.string("content");
  return null_or_error(create_file_named(parent_dir, name, content));
}

Reply rename_path(CommandContext&, const Args& args) {
  const std::string old_path = args.string("oldPath");
  const std::string new_name = args.string("newName");
  return null_or_error(rename_path_to(old_path, new_name));
}

Reply remove_path(CommandContext&, const Args& args) {
  const std::string path = args.string("path");
  return null_or_error(remove_path_at(path));
}

Reply copy_file_to_dir(CommandContext&, const Args& args) {
  const std::string source = args.string("src");
  const std::string destination_dir = args.string("destDir");
  return string_or_error(copy_file_into(source, destination_dir));
}

Reply move_file_to_dir(CommandContext&, const Args& args) {
  const std::string source = args.string("src");
  const std::string destination_dir = args.string("destDir");
  return string_or_error(move_file_into(source, destination_dir));
}

Reply copy_file_to_dir_strict(CommandContext&, const Args& args) {
  const std::string source = args.string("src");
  const std::string destination_dir = args.string("destDir");
  return string_or_error(copy_file_into_strict(source, destination_dir));
}

Reply copy_file_to_dir_overwrite(CommandContext&, const Args& args) {
  const std::string source = args.string("src");
  const std::string destination_dir = args.string("destDir");
  return string_or_error(copy_file_into_overwrite(source, destination_dir));
}

}  // namespace vorlane::commands
