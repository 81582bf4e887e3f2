// Test helper: writes its arguments, each ended by a zero byte, to standard output, or to the
// file named by $ARGV_ECHO_OUT; then the value of $ARGV_ECHO_VAR and the working folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* outPath = std::getenv("ARGV_ECHO_OUT");
  std::FILE* out = outPath ? std::fopen(outPath, "wb") : stdout;
  if (!out) return 2;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
  const char* var = std::getenv("ARGV_ECHO_VAR");
  std::fprintf(out, "var=%s", var ? var : "(unset)");
  std::fputc(0, out);
  char cwd[4096];
  std::fprintf(out, "cwd=%s", getcwd(cwd, sizeof cwd) ? cwd : "?");
  std::fputc(0, out);
  return out == stdout ? 0 : (std::fclose(out) == 0 ? 0 : 3);
}
