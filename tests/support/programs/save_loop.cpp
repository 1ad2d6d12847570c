// Saves a document through the local document store again and again until
// it is killed, telling its parent (one line on stdout) after each save.
//   save_loop <target file>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../save_loop_document.hpp"
#include "documents/document_store.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path target = argv[1];
  for (std::uint64_t version = 1;; ++version) {
    const test_support::SaveLoopDocument doc{version, test_support::save_loop_payload(version)};
    if (auto saved = documents::save_local_document(target, doc, std::uint64_t{1} << 24); !saved) {
      std::fprintf(stderr, "%s\n", saved.error().c_str());
      return 1;
    }
    const std::string line = std::to_string(version) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return 1;
  }
}
