// The program virodora.
#include "shell/program.h"

int main(int argc, char *argv[]) { return vp::gui::runProgram(argc, argv); }
