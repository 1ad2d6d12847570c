#pragma once
// Community chart replies built in code: a sound reply of one selection and
// day, which a test then breaks in the one place it is about. Header-only so
// the benchmarks can build the same documents.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace test_support {

// The n-th snapshot id: "00000000-0000-4000-8000-" and n in twelve digits.
inline std::string chart_snapshot_id(unsigned n) {
  char tail[16];
  std::snprintf(tail, sizeof tail, "%012u", n);
  return std::string("00000000-0000-4000-8000-") + tail;
}

inline json::Value chart_row(const std::string& id, std::uint64_t interest = 7) {
  json::Value release = {{"publishedAt", "2024-05-01T10:00:00Z"},
                         {"tag", "v1.0"},
                         {"url", "https://github.com/maker/" + id + "/releases/tag/v1.0"}};
  json::Value project = {{"id", id},
                         {"platforms", json::Value::array({"windows"})},
                         {"repo", "https://github.com/maker/" + id},
                         {"requirements", ""},
                         {"thumbnail", "/media/" + id + ".png"},
                         {"title", "Project " + id},
                         {"url", "/game/" + id}};
  return {
      {"interest", interest}, {"project", project}, {"releases", json::Value::array({release})}};
}

inline json::Value chart_document(std::string_view kind, std::string_view period,
                                  std::string_view day, unsigned rows = 1) {
  json::Value list = json::Value::array();
  for (unsigned i = 0; i < rows; ++i) list.push_back(chart_row("project-" + std::to_string(i)));
  return {{"day", day},         {"kind", kind},
          {"period", period},   {"rows", std::move(list)},
          {"schemaVersion", 1}, {"window", {{"to", std::string(day) + "T00:00:00Z"}}}};
}

// A reply that passes every check for its kind and period.
inline json::Value chart_reply(unsigned snapshot = 1, std::string_view day = "2024-05-03",
                               std::string_view kind = "interest", std::string_view period = "7d",
                               unsigned rows = 1) {
  json::Value snapshot_record = {{"day", day},
                                 {"id", chart_snapshot_id(snapshot)},
                                 {"kind", kind},
                                 {"period", period},
                                 {"publishedAt", std::string(day) + "T00:05:00Z"}};
  return {{"available", true},
          {"document", chart_document(kind, period, day, rows)},
          {"snapshot", std::move(snapshot_record)}};
}

}  // namespace test_support
