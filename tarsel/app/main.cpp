// Tarsel, the model-information and specification program.
#include "tarsel/model/program_body.h"

int main(int argc, char** argv) { return tarsel::ProgramBody(argc, argv); }
