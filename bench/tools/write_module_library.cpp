// Writes a generated module library to a file, for measuring whole commands against it:
//   write_module_library MODULES PATH
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/support/generated_library.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) <= 0) {
    std::fputs("usage: write_module_library MODULES PATH\n", stderr);
    return 2;
  }
  try {
    bench::WriteModuleLibraryZip(argv[2], std::atoi(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_module_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
