// Process entry of the Vorlane desktop program.
#include "shell/app.h"

int main(int argc, char** argv) { return vorlane::shell::run(argc, argv); }
