// libFuzzer entry points for the strict JSON reader as outside texts meet
// it: FUZZ_JSON_RECORD reads a local document as a record (repeated keys
// kept and refused), otherwise the text is read as a command's arguments
// (later keys win) and looked up by key.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/reader.hpp"
#include "json/record.hpp"

namespace {

struct FuzzEntry {
  std::string id;
  std::uint64_t count = 0;
  std::optional<std::int64_t> delta;
  std::vector<std::string> tags;
};

struct FuzzDocument {
  std::uint32_t version = 1;
  std::vector<FuzzEntry> entries;
  std::map<std::string, FuzzEntry> named;
  double ratio = 0;
  bool flag = false;
};

}  // namespace

template <>
struct json::Record<FuzzEntry> {
  static constexpr std::string_view name = "FuzzEntry";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &FuzzEntry::id), json::defaulted("count", &FuzzEntry::count),
      json::defaulted("delta", &FuzzEntry::delta), json::defaulted("tags", &FuzzEntry::tags));
};

template <>
struct json::Record<FuzzDocument> {
  static constexpr std::string_view name = "FuzzDocument";
  static constexpr auto fields = std::make_tuple(json::required("version", &FuzzDocument::version),
                                                 json::defaulted("entries", &FuzzDocument::entries),
                                                 json::defaulted("named", &FuzzDocument::named),
                                                 json::defaulted("ratio", &FuzzDocument::ratio),
                                                 json::defaulted("flag", &FuzzDocument::flag));
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_JSON_RECORD
  const auto document = json::read_text<FuzzDocument>(text);
  if (document) (void)json::write_text(*document, json::Form::pretty);
#else
  const auto arguments = json::parse(text, json::DuplicateKeys::later_wins);
  if (arguments && arguments->is_object()) {
    for (const char* key : {"gameId", "path", "limit"}) {
      const auto found = arguments->find(key);
      if (found != arguments->end() && found->is_string())
        (void)found->get_ref<const std::string&>().size();
    }
  }
#endif
  return 0;
}
