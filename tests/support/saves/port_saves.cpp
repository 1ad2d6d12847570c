/*
 * Builds nested save files from the inside out: the inner data is made first, so that its size is
 * known when the header around it is written. OpenMW records wrap sub-records, a LOD archive wraps
 * named entries behind a directory, and an OpenGOAL bank wraps a payload between a header and a
 * trailer of 1,024 bytes each. The bank must be sealed after its last payload change, since the
 * checksum and both copies are taken from the finished bytes.
 */
#include "support/saves/port_saves.hpp"

#include <algorithm>
#include <bit>

namespace test_support::saves {

Bytes esm_record(std::string_view tag, const Bytes& data) {
  Bytes out = bytes_of(tag);
  // The size counts the data alone, not the 16 bytes of tag, size and zeros before it. A
  // sub-record's header has no such zeros and takes 8 bytes.
  append_le(out, data.size(), 4);
  append_le(out, 0, 8);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes esm_subrecord(std::string_view name, const Bytes& data) {
  Bytes out = bytes_of(name);
  append_le(out, data.size(), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes openmw_save(std::uint32_t level, std::string_view name, std::string_view master) {
  Bytes depe = bytes_of(master);
  // The master's name ends in a zero byte inside its sub-record, while the player's name below is
  // stored without one.
  depe.push_back(0);
  Bytes plle;
  append_le(plle, level, 4);
  const Bytes save = concat({esm_subrecord("DEPE", depe), esm_subrecord("PLNA", bytes_of(name)),
                             esm_subrecord("PLLE", plle)});
  return concat(
      {esm_record("TES3", esm_subrecord("HEDR", Bytes(300, 0))), esm_record("SAVE", save)});
}

Bytes mm7_header_bin(std::string_view location) {
  Bytes header(100, 0);
  put_text(header, 20, location);
  return header;
}

Bytes mm7_party_bin(const Mm7Party& party) {
  Bytes bin(90'680, 0);
  put_le(bin, 1'844, party.gold, 4);
  std::copy(party.arcomage.begin(), party.arcomage.end(), bin.begin() + 1'957);
  for (std::size_t m = 0; m < 4; ++m) {
    // Members lie 6,972 bytes apart, so the second one starts at 9,648 and has its level at 9,698.
    const std::size_t member = 2'676 + 6'972 * m;
    put_text(bin, member, "Zoltan");
    bin[member + 17] = 4;
    put_le(bin, member + 50, party.levels[m], 2);
  }
  return bin;
}

Bytes lod_archive(const std::vector<LodEntry>& entries) {
  Bytes out(LOD_DIRECTORY_AT, 0);
  put_text(out, 0, "LOD");
  put_text(out, 4, "MMVII");
  put_le(out, 172, 1, 4);
  const std::size_t records = 32 * entries.size();
  Bytes directory(records, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    put_text(directory, 32 * i, entries[i].name);
    // The directory's current size is where this entry's data will start, counted from the
    // directory and not the file. With the three default entries the records take 96 bytes, so
    // header.bin's data is at 96 and party.bin's at 196. This must be read before the data is
    // appended.
    put_le(directory, 32 * i + 16, directory.size(), 4);
    put_le(directory, 32 * i + 20, entries[i].data.size(), 4);
    directory.insert(directory.end(), entries[i].data.begin(), entries[i].data.end());
  }
  put_le(out, 272, LOD_DIRECTORY_AT, 4);
  put_le(out, 276, directory.size(), 4);
  put_le(out, 284, entries.size(), 2);
  out.insert(out.end(), directory.begin(), directory.end());
  return out;
}

std::vector<LodEntry> mm7_entries(const Mm7Party& party) {
  return {{"header.bin", mm7_header_bin()},
          {"party.bin", mm7_party_bin(party)},
          {"clock.bin", Bytes(40, 0)}};
}

Bytes mm7_save(const Mm7Party& party) {
  return lod_archive(mm7_entries(party));
}

std::size_t opengoal_payload_bytes(int game) {
  return game == 1 ? 65'536 : game == 2 ? 131'072 : 122'880;
}

void seal_opengoal_bank(Bytes& file) {
  const std::size_t payload_bytes = file.size() - 2'048;
  std::uint32_t hash = 0;
  for (std::size_t i = 0; i < payload_bytes; i += 4) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b)
      word |= std::uint32_t(file[OPENGOAL_PAYLOAD_AT + i + b]) << (8 * b);
    // Each step shifts left and, if the bit shifted out was set, flips the whole word before
    // mixing in the next payload word.
    hash = (hash << 1) ^ (hash >> 31 ? 0xFFFF'FFFFu : 0) ^ word ^ 0x1234'5678u;
  }
  put_le(file, 4, hash ^ 0xEDD1'E666u, 4);
  // The preview copies payload bytes 16 to 79 into the header, so the value at payload offset 28
  // shows up at file offset 24.
  std::copy_n(file.begin() + OPENGOAL_PAYLOAD_AT + 16, 64, file.begin() + 12);
  // The trailer is a copy of the finished header, so it has to come after the checksum and the
  // preview.
  std::copy_n(file.begin(), 1'024, file.begin() + OPENGOAL_PAYLOAD_AT + payload_bytes);
}

Bytes opengoal_bank(const OpenGoalBank& bank) {
  const std::size_t payload_bytes = opengoal_payload_bytes(bank.game);
  Bytes file(payload_bytes + 2'048, 0);
  put_le(file, 0, bank.identity, 4);
  put_le(file, 8, 0x1234'5678, 4);
  put_le(file, 1'020, bank.identity, 4);
  const std::size_t p = OPENGOAL_PAYLOAD_AT;
  put_le(file, p + 4, bank.game == 1 ? 1 : bank.game == 2 ? 3 : 4, 4);
  // The length leaves out the payload's first 80 bytes: 65,536 - 80 = 65,456 for game 1.
  put_le(file, p + 12, payload_bytes - 80, 4);
  const auto put_float = [&](std::size_t at, float value) {
    put_le(file, p + at, std::bit_cast<std::uint32_t>(value), 4);
  };
  if (bank.game == 1) {
    put_float(20, bank.power_cells);
    put_float(24, bank.orbs);
    put_float(28, bank.scout_flies);
    put_float(32, bank.completion);
  } else {
    put_float(28, bank.completion);
  }
  seal_opengoal_bank(file);
  return file;
}

}  // namespace test_support::saves
