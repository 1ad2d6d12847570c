// The package that install tests put in place of update_probe: as a new
// launcher image does, it first removes the install folders left beside its
// executable, then appends "package <pid>" and its arguments (which are the
// probe's: <package-file> <report-file>) to the report, and ends with 0.
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/update_installer.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  if (auto exe = platform::system_update_installer().running_executable())
    platform::remove_update_leftovers(*exe);
  std::ofstream out(argv[2], std::ios::app);
  out << "package " << ::getpid();
  for (int i = 0; i < argc; ++i) out << " " << argv[i];
  out << "\n";
  return 0;
}
