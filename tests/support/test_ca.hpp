#pragma once
// A certificate authority made at test time with the openssl command: one CA
// and one server certificate naming the production host names, so that the
// real HTTP client (with TLS checks on) can talk to a loopback fake.
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct TestCa {
  std::filesystem::path dir;
  std::filesystem::path ca_cert;      // PEM: trust this
  std::filesystem::path server_cert;  // PEM: the fake's certificate
  std::filesystem::path server_key;   // PEM: the fake's key
};

// GitHub's API, web and asset hosts, the web service and the update feed.
const std::vector<std::string>& default_test_hosts();

// Made once per process under the system temp folder; the certificate names
// every host in `hosts` (plus localhost and 127.0.0.1).
const TestCa& test_ca(const std::vector<std::string>& hosts = default_test_hosts());

}  // namespace test_support
