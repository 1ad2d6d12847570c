#pragma once
// runtime::ReplyText: a command's reply as compact JSON text, held by
// pointer so that it travels to the host without being copied.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace runtime {

class ReplyText {
 public:
  ReplyText() : ReplyText(std::string()) {}
  ReplyText(std::string text) : text_(std::make_shared<std::string>(std::move(text))) {}
  ReplyText(const char* text) : ReplyText(std::string(text)) {}

  const std::string& str() const { return *text_; }

  // The text itself: moved out when nothing else holds it, else copied.
  std::string take() && {
    if (text_.use_count() == 1) return std::move(*text_);
    return *text_;
  }

  // True when both hold the very same text, not merely equal bytes.
  bool same_text(const ReplyText& other) const { return text_ == other.text_; }

  // The state version (state_version.hpp) the reply holds for: it shows
  // every change up to it. A state read names the version it was made at;
  // any other reply is left at 0 and goes out holding for the newest
  // version, the one after its effect.
  std::uint64_t version = 0;

 private:
  std::shared_ptr<std::string> text_;  // never changed once shared
};

}  // namespace runtime
