#pragma once
// Text of names that old archivers wrote in the IBM PC code page 437, and
// the test that tells such names from UTF-8 ones.
#include <string>
#include <string_view>

namespace text {

// True when every byte belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view bytes);

// Each byte as its code page 437 character, in UTF-8: bytes below 0x80 are
// ASCII, the upper half the accented letters, box drawings and symbols.
std::string code_page_437_to_utf8(std::string_view bytes);

}  // namespace text
