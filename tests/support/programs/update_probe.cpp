// A launcher stand-in for install tests, run from a copy so that the copy is
// what gets replaced. Usage:
//   update_probe <package-file> <report-file>
// Appends "probe <pid>" to the report, keeps a second thread waiting on a
// lock it holds (as a busy launcher would), and installs the package over
// its own executable. When the install returns, it appends "failed" and
// "goes on" and ends with code 3.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "platform/update_installer.hpp"

namespace {

void report(const char* file, const std::string& line) {
  std::ofstream(file, std::ios::app) << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  report(argv[2], "probe " + std::to_string(::getpid()));

  std::mutex held;
  held.lock();
  std::thread waiting([&held] { std::lock_guard wait(held); });

  std::ifstream in(argv[1], std::ios::binary);
  const std::string package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& installer = platform::system_update_installer();
  auto executable = installer.running_executable();
  if (!executable) return 65;
  auto installed = installer.install(*executable, package, [&] { report(argv[2], "before exit"); });
  report(argv[2], "failed: " + (installed ? std::string("returned") : installed.error()));
  held.unlock();
  waiting.join();
  report(argv[2], "goes on");
  return 3;
}
