// The fake web service as a program of its own, for the end-to-end tests:
//   fake_web_service <log file> [--account <code> <token>]...
//                               [--reply <method> <path> <status> <JSON body>]...
// Prints one line "port <port> ca <CA certificate>", then serves on
// 127.0.0.1 (TLS) until SIGTERM or SIGINT, appending each request to the log
// file as one JSON line; the CA it made is removed when it stops.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/fake_web_service.hpp"
#include "support/test_ca.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the server's threads start

  testing_support::FakeWebService service;
  service.log_requests_to(argv[1]);
  for (int i = 2; i < argc;) {
    const std::string option = argv[i];
    if (option == "--account" && i + 2 < argc) {
      service.add_account(argv[i + 1], argv[i + 2]);
      i += 3;
    } else if (option == "--reply" && i + 4 < argc) {
      service.script(argv[i + 1], argv[i + 2],
                     testing_support::json_reply(argv[i + 4], std::atoi(argv[i + 3])));
      i += 5;
    } else {
      return 2;
    }
  }
  std::printf("port %u ca %s\n", unsigned(service.port()),
              testing_support::test_ca().ca_cert.c_str());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  std::error_code ignored;
  std::filesystem::remove_all(testing_support::test_ca().dir, ignored);
  return 0;
}
