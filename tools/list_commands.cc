// Build step: writes the names of the program's commands, in table order,
// as a JSON array, so the page's tests can hold its typed command map
// (web/platform/commands.ts) equal to the back end's table.
//
//   list_commands OUT_FILE
#include <fstream>
#include <iostream>
#include <string>

#include "base/json.h"
#include "core/dispatcher.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: list_commands OUT_FILE\n";
    return 2;
  }
  vorlane::Json names = vorlane::Json::array();
  for (const vorlane::CommandSpec& entry : vorlane::command_table())
    names.push_back(std::string(entry.name));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << names.dump(2) << "\n";
  out.close();
  if (!out) {
    std::cerr << "list_commands: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
