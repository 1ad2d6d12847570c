/*
 * Feeds literal argument texts to the splitter and to the parser, and compares the words or the
 * error text that come back. The splitter's cases fix the quoting, escaping and comment rules. The
 * parser's cases put limits on size, word count and word length on top of those rules, and fix
 * which error wins when a text breaks more than one.
 */
#include "library/launch_arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The first word gets no blank before it, so n words take 2n - 1 bytes. Letters wrap after z: 32
// words run from a to z and then from a to f.
std::string repeat_words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(1, char('a' + i % 26));
  return text;
}

struct SplitCase {
  const char* name;
  std::string text;
  Words words;
};

TEST(SplitShellWords, FollowsShellWordRules) {
  const SplitCase cases[] = {
      {"empty", "", {}},
      {"blank", " \t\n ", {}},
      {"plain", "--fullscreen -w 1280", {"--fullscreen", "-w", "1280"}},
      {"blanks of each kind", "a\tb\nc  d", {"a", "b", "c", "d"}},
      {"single quotes keep blanks", "'My Game' x", {"My Game", "x"}},
      {"single quotes keep backslashes", R"('a\"b')", {R"(a\"b)"}},
      {"double quotes escape a quote", R"("say \"hi\"")", {R"(say "hi")"}},
      {"double quotes escape $ ` \\", R"("\$\`\\")", {"$`\\"}},
      {"double quotes keep other backslashes", R"("C:\Games\x")", {R"(C:\Games\x)"}},
      {"double quotes: backslash line feed vanishes", "\"a\\\nb\"", {"ab"}},
      {"outside quotes a backslash escapes", R"(a\ b \"c \\d)", {"a b", "\"c", "\\d"}},
      {"outside quotes backslash line feed continues", "a\\\nb", {"ab"}},
      {"quotes join with the word", R"(--name="A B"'C')", {"--name=A BC"}},
      {"empty quotes are a word", "'' \"\"", {"", ""}},
      {"comment line", "# nothing here", {}},
      {"comment after words", "a b # c d", {"a", "b"}},
      {"comment ends at the line", "a #x y\nb", {"a", "b"}},
      {"hash inside a word stays", "a#b #c", {"a#b"}},
      {"hash after a quote stays", "'x'#y", {"x#y"}},
  };
  // An empty word list is a success here, so blank text and a lone comment must give a value, not
  // an error.
  for (const auto& c : cases) {
    auto words = library::split_shell_words(c.text);
    ASSERT_TRUE(words) << c.name << ": " << words.error();
    EXPECT_EQ(*words, c.words) << c.name;
  }
}

// In the third text the backslash escapes the second quotation mark, so the quotes stay open. The
// last text ends in a backslash while still inside quotes. Both faults share one message.
TEST(SplitShellWords, RefusesOpenQuotesAndTrailingBackslash) {
  for (const char* text : {"'open", "a \"open", R"("a\")", "end\\", "\"\\"}) {
    auto words = library::split_shell_words(text);
    ASSERT_FALSE(words) << text;
    EXPECT_EQ(words.error(), "Close the quotation marks in your launch arguments.") << text;
  }
}

struct LimitCase {
  const char* name;
  std::string text;
  const char* error;  // nullptr: accepted
};

// A word over 1,024 bytes gets the same message as a 33rd word. The last two cases break two rules
// each: 4,097 bytes with an open quote reports the size, and 41 words with an open quote reports
// the quote.
TEST(ParseLaunchArguments, AppliesTheLimitsInOrder) {
  const std::string too_long = "Launch arguments are too long or contain invalid characters.";
  const std::string too_many = "Use at most 32 launch arguments.";
  // The cases keep bare pointers into too_long and too_many, so those strings must outlive this
  // array.
  const LimitCase cases[] = {
      {"32 one-letter words", repeat_words(32), nullptr},
      {"33 one-letter words", repeat_words(33), too_many.c_str()},
      {"a word of 1,024 bytes", std::string(1024, 'x'), nullptr},
      {"a word of 1,025 bytes", std::string(1025, 'x'), too_many.c_str()},
      {"quoted word of 1,025 bytes", "'" + std::string(1025, 'x') + "'", too_many.c_str()},
      {"text of 4,096 bytes", std::string(1024, 'x') + std::string(3072, ' '), nullptr},
      {"text of 4,097 bytes", std::string(1024, 'x') + std::string(3073, ' '), too_long.c_str()},
      {"a NUL character", std::string("a\0b", 3), too_long.c_str()},
      {"the size check comes before the quotes", "'" + std::string(4096, 'x'), too_long.c_str()},
      {"the quotes come before the count", repeat_words(40) + " '",
       "Close the quotation marks in your launch arguments."},
  };
  for (const auto& c : cases) {
    auto words = library::parse_launch_arguments(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(words) << c.name << ": " << words.error();
    } else {
      ASSERT_FALSE(words) << c.name;
      EXPECT_EQ(words.error(), c.error) << c.name;
    }
  }
}

}  // namespace
