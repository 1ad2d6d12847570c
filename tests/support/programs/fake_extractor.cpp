// A stand-in for wine running a data-preparation extractor. Usage, as the
// launcher starts it:
//   fake_extractor <program> --game <setup> <Z:\path\of\the.iso>
// The ISO it is given holds its script, a JSON object:
//   {"report": "<file>",  where to write {"arguments": [...], "workingFolder": "..."}
//    "stdout": N, "stderr": M,  bytes to write to each stream ('o' and 'e'),
//                               both streams in turns of 64 KiB
//    "until": "<file>",        then wait for that file to appear
//    "wait": true,             then stay until killed
//    "exit": C}                then end with code C (default 0)
// Every key is optional; an ISO that is not such a script ends with 70.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace {

// Back from wine's name: "Z:\a\b.iso" is "/a/b.iso".
std::string from_wine_path(std::string text) {
  if (text.rfind("Z:", 0) == 0) text.erase(0, 2);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

void write_report(const std::string& file, int argc, char** argv) {
  json::Value report = json::Value::object();
  report["arguments"] = json::Value::array();
  for (int i = 1; i < argc; ++i) report["arguments"].push_back(argv[i]);
  std::error_code error;
  report["workingFolder"] = std::filesystem::current_path(error).string();
  const std::string temp = file + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << report.dump();
  }
  std::filesystem::rename(temp, file, error);  // a reader never sees half a report
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  std::ifstream in(from_wine_path(argv[argc - 1]), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto script = json::Value::parse(text.str(), nullptr, false);
  if (script.is_discarded() || !script.is_object()) return 70;
  if (script.contains("report")) write_report(script["report"].get<std::string>(), argc, argv);

  constexpr std::uint64_t TURN = 65'536;
  std::uint64_t out_left = script.value("stdout", std::uint64_t(0));
  std::uint64_t err_left = script.value("stderr", std::uint64_t(0));
  const std::string out_bytes(TURN, 'o'), err_bytes(TURN, 'e');
  while (out_left > 0 || err_left > 0) {
    const auto out_now = std::min(out_left, TURN), err_now = std::min(err_left, TURN);
    if (out_now && !write_all(1, std::string_view(out_bytes).substr(0, out_now))) return 71;
    if (err_now && !write_all(2, std::string_view(err_bytes).substr(0, err_now))) return 71;
    out_left -= out_now;
    err_left -= err_now;
  }
  if (script.contains("until")) {
    const std::filesystem::path flag = script["until"].get<std::string>();
    while (!std::filesystem::exists(flag)) ::usleep(10'000);
  }
  if (script.value("wait", false)) {
    while (true) ::pause();
  }
  return script.value("exit", 0);
}
