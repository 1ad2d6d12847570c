/*
 * Turns one line of text into separate arguments and enforces their limits. parse_launch_arguments
 * checks the raw text before splitting and the words after it. The Splitter makes a single forward
 * pass over pos_, alternating between skipping what lies between words and reading one word; an
 * unclosed quote or a dangling backslash fails the whole text.
 */
#include "library/launch_arguments.hpp"

namespace library {
namespace {

constexpr const char* UNCLOSED = "Close the quotation marks in your launch arguments.";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {}

  Result<std::vector<std::string>> run() {
    std::vector<std::string> words;
    while (true) {
      skip_blanks_and_comments();
      if (at_end()) return words;
      // Something other than a blank or comment starts here, so a bare pair of quotes still yields
      // an empty argument.
      std::string word;
      if (!read_word(word)) return fail(UNCLOSED);
      words.push_back(std::move(word));
    }
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char take() { return text_[pos_++]; }

  // Between words: blanks are skipped; a "#" that would start a word turns the
  // rest of the line into a comment.
  void skip_blanks_and_comments() {
    while (!at_end()) {
      const char c = text_[pos_];
      if (is_blank(c)) {
        ++pos_;
      } else if (c == '#') {
        while (!at_end() && take() != '\n') {
        }
      } else {
        return;
      }
    }
  }

  bool read_word(std::string& word) {
    // Quoted and bare pieces join until an unquoted blank: a"b c"d is the one word ab cd. A "#"
    // inside a word is an ordinary character.
    while (!at_end()) {
      const char c = take();
      if (is_blank(c)) return true;
      if (c == '\'') {
        if (!read_single(word)) return false;
      } else if (c == '"') {
        if (!read_double(word)) return false;
      } else if (c == '\\') {
        if (at_end()) return false;
        const char next = take();
        if (next != '\n') word.push_back(next);
      } else {
        word.push_back(c);
      }
    }
    return true;
  }

  bool read_single(std::string& word) {
    while (!at_end()) {
      const char c = take();
      if (c == '\'') return true;
      word.push_back(c);
    }
    return false;
  }

  bool read_double(std::string& word) {
    while (!at_end()) {
      const char c = take();
      if (c == '"') return true;
      if (c != '\\') {
        word.push_back(c);
        continue;
      }
      if (at_end()) return false;
      const char next = take();
      switch (next) {
        case '$':
        case '`':
        case '"':
        case '\\':
          word.push_back(next);
          break;
        case '\n':
          break;
        default:
          // Keeps the backslash of an unknown escape: "C:\dir" in double quotes stays whole, while
          // unquoted it becomes C:dir.
          word.push_back('\\');
          word.push_back(next);
      }
    }
    return false;
  }

  // A view, not a copy: the text must outlive the Splitter.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<std::vector<std::string>> split_shell_words(std::string_view text) {
  return Splitter(text).run();
}

Result<std::vector<std::string>> parse_launch_arguments(std::string_view text) {
  if (text.size() > MAX_LAUNCH_TEXT_BYTES || text.find('\0') != std::string_view::npos) {
    return fail("Launch arguments are too long or contain invalid characters.");
  }
  auto words = TRY(split_shell_words(text));
  if (words.size() > MAX_LAUNCH_ARGUMENTS) return fail("Use at most 32 launch arguments.");
  for (const auto& word : words) {
    // Sizes are measured after splitting, so quotes and escaping backslashes that were removed do
    // not count.
    if (word.size() > MAX_LAUNCH_ARGUMENT_BYTES) return fail("Use at most 32 launch arguments.");
  }
  return words;
}

}  // namespace library
