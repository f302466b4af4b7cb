// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply list_dir(CommandContext&, const Args& args) {
  (void)args.string("path");
  return make_error("list_dir is not available yet");
}

Reply read_file(CommandContext&, const Args& args) {
  (void)args.string("path");
  return make_error("read_file is not available yet");
}

Reply write_file(CommandContext&, const Args& args) {
  (void)args.string("path");
  (void)args.string("content");
  return make_error("write_file is not available yet");
}

Reply write_binary(CommandContext&, const Args& args) {
  (void)args.string("path");
  (void)args.byte_list("data");
  return make_error("write_binary is not available yet");
}

Reply read_text_file(CommandContext&, const Args& args) {
  (void)args.string("path");
  return make_error("read_text_file is not available yet");
}

Reply write_text_file(CommandContext&, const Args& args) {
  (void)args.string("path");
  (void)args.string("content");
  (void)args.decode("encoding", [](const Json& v) { RecordReader r(v, "TextEncoding", {"name", "bom"}); r.string("name"); return r.boolean("bom"); });
  (void)args.optional_string("expectedContent");
  return make_error("write_text_file is not available yet");
}

Reply find_renamed_file(CommandContext&, const Args& args) {
  (void)args.string("path");
  (void)args.string("identity");
  return make_error("find_renamed_file is not available yet");
}

Reply is_directory(CommandContext&, const Args& args) {
  (void)args.string("path");
  return make_error("is_directory is not available yet");
}

Reply create_dir(CommandContext&, const Args& args) {
  (void)args.string("parentDir");
  (void)args.string("name");
  return make_error("create_dir is not available yet");
}

Reply create_file(CommandContext&, const Args& args) {
  (void)args.string("parentDir");
  (void)args.string("name");
  (void)args.string("content");
  return make_error("create_file is not available yet");
}

Reply rename_path(CommandContext&, const Args& args) {
  (void)args.string("oldPath");
  (void)args.string("newName");
  return make_error("rename_path is not available yet");
}

Reply remove_path(CommandContext&, const Args& args) {
  (void)args.string("path");
  return make_error("remove_path is not available yet");
}

Reply copy_file_to_dir(CommandContext&, const Args& args) {
  (void)args.string("src");
  (void)args.string("destDir");
  return make_error("copy_file_to_dir is not available yet");
}

Reply move_file_to_dir(CommandContext&, const Args& args) {
  (void)args.string("src");
  (void)args.string("destDir");
  return make_error("move_file_to_dir is not available yet");
}

Reply copy_file_to_dir_strict(CommandContext&, const Args& args) {
  (void)args.string("src");
  (void)args.string("destDir");
  return make_error("copy_file_to_dir_strict is not available yet");
}

Reply copy_file_to_dir_overwrite(CommandContext&, const Args& args) {
  (void)args.string("src");
  (void)args.string("destDir");
  return make_error("copy_file_to_dir_overwrite is not available yet");
}

}  // namespace vorlane::commands
