// Writes a TRX save (magic T1MB, format version 13) for the browser tests
// and prints its SHA-256.
//   write_save <file> [game_version] [level_num]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/saves/bson_writer.hpp"
#include "text/sha256.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return 2;
  const int game_version = argc > 2 ? std::atoi(argv[2]) : 1;
  const int level = argc > 3 ? std::atoi(argv[3]) : 4;
  test_support::saves::TrxSave save;
  save.document = test_support::saves::trx_document(game_version, level).bytes();
  const auto bytes = save.bytes();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) return 1;
  std::printf("%s\n", text::sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                        bytes.size()))
                          .c_str());
  return 0;
}
