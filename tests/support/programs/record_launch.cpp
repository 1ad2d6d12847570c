// A stand-in game for launch tests. Usage:
//   record_launch <report-file> [argument...]
// Writes {"arguments": [every argument after the report file], "workingFolder":
// the current folder} to the report file, then follows the arguments it
// knows: "--exit=N" ends with code N, "--wait" stays until it is killed.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "json/value.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  json::Value report = json::Value::object();
  report["arguments"] = json::Value::array();
  for (int i = 2; i < argc; ++i) report["arguments"].push_back(argv[i]);
  std::error_code error;
  report["workingFolder"] = std::filesystem::current_path(error).string();
  {
    const std::string temp = std::string(argv[1]) + ".part";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << report.dump();
    out.close();
    std::filesystem::rename(temp, argv[1], error);  // a reader never sees half a report
  }
  int code = 0;
  bool wait = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.starts_with("--exit=")) code = std::atoi(argv[i] + 7);
    if (word == "--wait") wait = true;
  }
  while (wait) ::pause();
  return code;
}
