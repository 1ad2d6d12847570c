/*
 * Makes a throwaway certificate authority and a server certificate signed by it, and caches the
 * result by host list. test_ca looks the list up and, on a miss, writes the extension file and
 * runs openssl three times; each step reads files left by the ones before, so their order is
 * fixed.
 */
#include "support/test_ca.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace test_support {
namespace {

// Throws on a nonzero status, so a missing openssl shows up here and not at a later TLS handshake.
void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("test CA: command failed: " + command);
}

}  // namespace

const std::vector<std::string>& default_test_hosts() {
  static const std::vector<std::string> hosts{
      "api.github.com", "github.com", "objects.githubusercontent.com",
      "release-assets.githubusercontent.com", "community.marrowvista.games",
      "testers-feed.marrowvista.games"};
  return hosts;
}

const TestCa& test_ca(const std::vector<std::string>& hosts) {
  static std::mutex mutex;
  static std::map<std::vector<std::string>, TestCa> made;
  // Held through the generation too: a second thread asking for the same list waits, then finds it
  // made.
  std::lock_guard lock(mutex);
  if (auto it = made.find(hosts); it != made.end()) return it->second;

  TestCa ca;
  // The process id keeps parallel test binaries apart, the map's size the lists within one.
  ca.dir = std::filesystem::temp_directory_path() /
           ("dorvo-test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(made.size()));
  std::filesystem::create_directories(ca.dir);
  ca.ca_cert = ca.dir / "ca.pem";
  ca.server_cert = ca.dir / "server.pem";
  ca.server_key = ca.dir / "server.key";
  const std::string d = ca.dir.string();

  std::string san = "subjectAltName=DNS:localhost,IP:127.0.0.1";
  for (const auto& h : hosts) san += ",DNS:" + h;
  std::ofstream(ca.dir / "ext.cnf") << san << "\nbasicConstraints=CA:FALSE\n"
                                    << "keyUsage=digitalSignature,keyEncipherment\n"
                                    << "extendedKeyUsage=serverAuth\n";
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=Dorvo-Test-CA -keyout " + d + "/ca.key -out " + d + "/ca.pem");
  run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost"
      " -keyout " + d + "/server.key -out " + d + "/server.csr");
  // The names are passed again through ext.cnf because the signing request carries none.
  run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
      "/ca.key -CAcreateserial -days 2 -extfile " + d + "/ext.cnf -out " + d + "/server.pem");
  // References to std::map elements survive later insertions, so callers may keep this one.
  return made.emplace(hosts, ca).first->second;
}

}  // namespace test_support
