// cadhost: the CAD stand-in with Tarsel's add-on loaded, as the running AutoCAD has it.
#include "cadhost/command_line.h"
#include "cadhost/program.h"
#include "tarsel/addon/addon.h"

int main(int argc, char** argv) {
  return cadhost::runProgram(argc, argv, [](cadhost::CommandLine& line) { tarsel::addon::install(line); });
}
