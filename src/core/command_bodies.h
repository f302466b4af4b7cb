// The bodies of the program's commands, one function per command.
//
// Each body decodes its arguments from `args` in the order the command
// table gives (a failure throws ArgError, which the dispatcher turns into
// the reply), calls the plain function of its module and converts the
// outcome to JSON. The modules under src/ implement these, one file of
// bodies per module.
#pragma once

#include "core/dispatcher.h"

namespace vorlane::commands {

Reply list_dir(CommandContext& context, const Args& args);
Reply read_file(CommandContext& context, const Args& args);
Reply write_file(CommandContext& context, const Args& args);
Reply write_binary(CommandContext& context, const Args& args);
Reply read_text_file(CommandContext& context, const Args& args);
Reply write_text_file(CommandContext& context, const Args& args);
Reply find_renamed_file(CommandContext& context, const Args& args);
Reply file_stamp(CommandContext& context, const Args& args);
Reply is_directory(CommandContext& context, const Args& args);
Reply create_dir(CommandContext& context, const Args& args);
Reply create_file(CommandContext& context, const Args& args);
Reply rename_path(CommandContext& context, const Args& args);
Reply remove_path(CommandContext& context, const Args& args);
Reply copy_file_to_dir(CommandContext& context, const Args& args);
Reply move_file_to_dir(CommandContext& context, const Args& args);
Reply copy_file_to_dir_strict(CommandContext& context, const Args& args);
Reply copy_file_to_dir_overwrite(CommandContext& context, const Args& args);
Reply search_regex(CommandContext& context, const Args& args);
Reply search_workspace(CommandContext& context, const Args& args);
Reply cancel_workspace_search(CommandContext& context, const Args& args);
Reply watch_file(CommandContext& context, const Args& args);
Reply unwatch_file(CommandContext& context, const Args& args);
Reply watch_dirs(CommandContext& context, const Args& args);
Reply unwatch_dir(CommandContext& context, const Args& args);
Reply load_session_backup(CommandContext& context, const Args& args);
Reply save_session_backup(CommandContext& context, const Args& args);
Reply get_startup_file(CommandContext& context, const Args& args);
Reply load_app_settings(CommandContext& context, const Args& args);
Reply save_app_settings(CommandContext& context, const Args& args);
Reply supports_in_app_update(CommandContext& context, const Args& args);
Reply configure_markdown_default_app(CommandContext& context, const Args& args);
Reply open_visual_preview(CommandContext& context, const Args& args);
Reply get_visual_preview(CommandContext& context, const Args& args);
Reply set_ai_api_key(CommandContext& context, const Args& args);
Reply has_ai_api_key(CommandContext& context, const Args& args);
Reply list_ai_models(CommandContext& context, const Args& args);
Reply generate_ai_text(CommandContext& context, const Args& args);
Reply cancel_ai_request(CommandContext& context, const Args& args);
Reply export_pdf(CommandContext& context, const Args& args);

}  // namespace vorlane::commands
