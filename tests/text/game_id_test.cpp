/*
 * Checks which ids pass as game ids, at both ends of the length range and character by character.
 */
#include "text/game_id.hpp"

#include <gtest/gtest.h>

#include <string>

// The explicit length 6 keeps the NUL inside the text; a plain literal would end at "ze".
TEST(GameId, FormOfWellFormedIds) {
  struct Case {
    std::string id;
    bool ok;
  } cases[] = {
      {"zelda64", true},
      {"custom-1700000000000", true},
      {"a", true},
      {std::string(100, 'a'), true},
      {std::string(101, 'a'), false},
      {"", false},
      {"Zelda64", false},
      {"zelda_64", false},
      {"zelda 64", false},
      {"zelda/64", false},
      {"..", false},
      {"z\xc3\xa9", false},
      {std::string("ze\0lda", 6), false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::is_well_formed_game_id(c.id), c.ok) << c.id;
}
