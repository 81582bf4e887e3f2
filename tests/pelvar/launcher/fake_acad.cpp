// Stands in for AutoCAD in the launcher's tests: writes the arguments it was started with and
// its PATH to the file named by PELVAR_ACAD_RECORD, one per line, then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("PELVAR_ACAD_RECORD");
  if (!record) return 1;
  const std::string partial = std::string(record) + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "w");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "arg=%s\n", argv[i]);
  const char* path = std::getenv("PATH");
  std::fprintf(out, "PATH=%s\n", path ? path : "");
  std::fclose(out);
  return std::rename(partial.c_str(), record) == 0 ? 0 : 1;  // the test sees the file whole or not at all
}
