// The fake web service as a program of its own, for the end-to-end tests:
//   fake_web_service <log file> [--account <code> <token>]...
//                               [--reply <method> <path> <status> <JSON body>]...
// Replies given for one route answer its requests in turn, and the last one
// answers every later request (a failure followed by a success fails once).
// Prints one line "port <port> ca <CA certificate>", then serves on
// 127.0.0.1 (TLS) until SIGTERM or SIGINT, appending each request to the log
// file as one JSON line; the CA it made is removed when it stops.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_web_service.hpp"
#include "support/test_ca.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the server's threads start

  test_support::FakeWebService service;
  service.log_requests_to(argv[1]);
  std::map<std::pair<std::string, std::string>, std::vector<test_support::Reply>> replies;
  for (int i = 2; i < argc;) {
    const std::string option = argv[i];
    if (option == "--account" && i + 2 < argc) {
      service.add_account(argv[i + 1], argv[i + 2]);
      i += 3;
    } else if (option == "--reply" && i + 4 < argc) {
      replies[{argv[i + 1], argv[i + 2]}].push_back(
          test_support::json_reply(argv[i + 4], std::atoi(argv[i + 3])));
      i += 5;
    } else {
      return 2;
    }
  }
  for (auto& [route, in_turn] : replies) {
    // The server answers from several threads.
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    service.script(route.first, route.second,
                   [in_turn = std::move(in_turn), next](const test_support::RecordedRequest&) {
                     const std::size_t at = next->fetch_add(1);
                     return in_turn[std::min(at, in_turn.size() - 1)];
                   });
  }
  std::printf("port %u ca %s\n", unsigned(service.port()),
              test_support::test_ca().ca_cert.c_str());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  std::error_code ignored;
  std::filesystem::remove_all(test_support::test_ca().dir, ignored);
  return 0;
}
