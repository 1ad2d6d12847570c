// The canonical writer and the strict reader against nlohmann's own dump()
// and parse() on the same 8 MiB value, interleaved, all in memory.
#include <malloc.h>

#include <string>

#include "comparison.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace {

// About 8 MiB of the shapes the documents hold: records of texts, numbers,
// booleans, nulls, nested lists and maps, some texts needing escapes.
const json::Value& sample() {
  static const json::Value value = [] {
    json::Value entries = json::Value::array();
    for (int i = 0; i < 40000; ++i) {
      json::Value e = json::Value::object();
      json::append_member(e, "gameId", "game-" + std::to_string(i));
      json::append_member(e, "title", "A \"quoted\" title\twith caf\xC3\xA9 " + std::to_string(i));
      json::append_member(e, "executable",
                          "/home/user/Games/port-" + std::to_string(i) + "/run.exe");
      json::append_member(e, "addedAt",
                          std::uint64_t{1700000000000} + static_cast<std::uint64_t>(i));
      json::append_member(e, "rating", i * 0.25);
      json::append_member(e, "custom", i % 2 == 0);
      json::append_member(e, "exitCode", nullptr);
      json::append_member(e, "arguments", json::Value::array({"--fullscreen", "-w", "1920"}));
      json::Value tags = json::Value::object();
      json::append_member(tags, "a", 1);
      json::append_member(tags, "b", -2);
      json::append_member(e, "tags", std::move(tags));
      entries.push_back(std::move(e));
    }
    json::Value doc = json::Value::object();
    json::append_member(doc, "version", 1);
    json::append_member(doc, "entries", std::move(entries));
    return doc;
  }();
  return value;
}

// Built before any timing starts, and written once by each writer: the first
// large buffers freed raise glibc's mmap threshold, after which both writers
// grow their text in reused memory. Without this the first benchmark alone
// pays for fresh pages.
const bool sample_ready = [] {
  // Same footing for both: large buffers come from the heap and stay there.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  auto ours = json::write(sample(), json::Form::pretty);
  auto theirs = sample().dump(2);
  return ours && !theirs.empty();
}();

using bench_support::require;
using bench_support::seconds_of;

template <class Ours, class Peer>
void compare(const std::string& what, Ours&& ours, Peer&& peer) {
  bench_support::compare(
      {what, bench_support::Bound::none()}, [&] { return seconds_of(ours); },
      [&] { return seconds_of(peer); });
}

}  // namespace

int main() {
  return bench_support::run_guarded("json writer bench", [] {
    require(sample_ready, "the sample could not be written");
    const std::string text = *json::write(sample(), json::Form::pretty);
    compare(
        "writer, compact vs nlohmann dump()",
        [] { require(bool(json::write(sample(), json::Form::compact)), "write failed"); },
        [] { require(!sample().dump().empty(), "dump failed"); });
    compare(
        "writer, pretty vs nlohmann dump(2)",
        [] { require(bool(json::write(sample(), json::Form::pretty)), "write failed"); },
        [] { require(!sample().dump(2).empty(), "dump failed"); });
    compare(
        "strict reader vs nlohmann parse",
        [&] { require(bool(json::parse(text)), "parse failed"); },
        [&] { require(!json::Value::parse(text).empty(), "parse failed"); });
  });
}
