/*
 * Declares the shared way to put numbers and text into a save: the put functions overwrite at an
 * offset, the append functions add at the end, and bytes_of and concat make new buffers to nest.
 */
#pragma once
// Byte helpers for the save fixture builders.
#include <cstdint>
#include <string_view>
#include <vector>

namespace test_support::saves {

using Bytes = std::vector<std::uint8_t>;

void put_le(Bytes& out, std::size_t at, std::uint64_t value, unsigned width);
void put_be(Bytes& out, std::size_t at, std::uint64_t value, unsigned width);
void append_le(Bytes& out, std::uint64_t value, unsigned width);
void append_be(Bytes& out, std::uint64_t value, unsigned width);
void append_text(Bytes& out, std::string_view text);
void put_text(Bytes& out, std::size_t at, std::string_view text);
Bytes bytes_of(std::string_view text);
Bytes concat(std::initializer_list<Bytes> parts);

}  // namespace test_support::saves
