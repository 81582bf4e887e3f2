// Zelmo's entry point: everything happens in the start-up procedure of the shell.
#include "zelmo/shell/startup.h"

int main(int argc, char** argv) { return zelmo::shell::runZelmo(argc, argv); }
