#include "core/command_bodies.h"

namespace vorlane {

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = {
      {"list_dir", CommandMode::kSync, &commands::list_dir},
      {"read_file", CommandMode::kSync, &commands::read_file},
      {"write_file", CommandMode::kAsync, &commands::write_file},
      {"write_binary", CommandMode::kSync, &commands::write_binary},
      {"read_text_file", CommandMode::kSync, &commands::read_text_file},
      {"write_text_file", CommandMode::kAsync, &commands::write_text_file},
      {"find_renamed_file", CommandMode::kSync, &commands::find_renamed_file},
      {"file_stamp", CommandMode::kSync, &commands::file_stamp},
      {"is_directory", CommandMode::kSync, &commands::is_directory},
      {"create_dir", CommandMode::kSync, &commands::create_dir},
      {"create_file", CommandMode::kSync, &commands::create_file},
      {"rename_path", CommandMode::kSync, &commands::rename_path},
      {"remove_path", CommandMode::kSync, &commands::remove_path},
      {"copy_file_to_dir", CommandMode::kSync, &commands::copy_file_to_dir},
      {"move_file_to_dir", CommandMode::kSync, &commands::move_file_to_dir},
      {"copy_file_to_dir_strict", CommandMode::kSync, &commands::copy_file_to_dir_strict},
      {"copy_file_to_dir_overwrite", CommandMode::kSync, &commands::copy_file_to_dir_overwrite},
      {"search_regex", CommandMode::kSync, &commands::search_regex},
      {"search_workspace", CommandMode::kAsync, &commands::search_workspace},
      {"cancel_workspace_search", CommandMode::kSync, &commands::cancel_workspace_search},
      {"watch_file", CommandMode::kSync, &commands::watch_file},
      {"unwatch_file", CommandMode::kSync, &commands::unwatch_file},
      {"watch_dirs", CommandMode::kSync, &commands::watch_dirs},
      {"unwatch_dir", CommandMode::kSync, &commands::unwatch_dir},
      {"load_session_backup", CommandMode::kSync, &commands::load_session_backup},
      {"save_session_backup", CommandMode::kAsync, &commands::save_session_backup},
      {"get_startup_file", CommandMode::kSync, &commands::get_startup_file},
      {"load_app_settings", CommandMode::kSync, &commands::load_app_settings},
      {"save_app_settings", CommandMode::kSync, &commands::save_app_settings},
      {"supports_in_app_update", CommandMode::kSync, &commands::supports_in_app_update},
      {"configure_markdown_default_app", CommandMode::kSync,
       &commands::configure_markdown_default_app},
      {"open_visual_preview", CommandMode::kAsync, &commands::open_visual_preview},
      {"get_visual_preview", CommandMode::kSync, &commands::get_visual_preview},
      {"set_ai_api_key", CommandMode::kAsync, &commands::set_ai_api_key},
      {"has_ai_api_key", CommandMode::kAsync, &commands::has_ai_api_key},
      {"list_ai_models", CommandMode::kAsync, &commands::list_ai_models},
      {"generate_ai_text", CommandMode::kAsync, &commands::generate_ai_text},
      {"cancel_ai_request", CommandMode::kSync, &commands::cancel_ai_request},
      {"export_pdf", CommandMode::kAsync, &commands::export_pdf},
  };
  return table;
}

}  // namespace vorlane
