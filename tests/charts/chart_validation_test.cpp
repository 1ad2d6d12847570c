#include "charts/chart_validation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "json/reader.hpp"
#include "support/chart_documents.hpp"

namespace {

using charts::CHART_COMPARISON_INVALID;
using charts::CHART_DOCUMENT_INVALID;
using test_support::chart_reply;
using test_support::chart_snapshot_id;

// The failure text, or "" when the reply passes.
std::string outcome(const json::Value& reply, std::optional<std::string> snapshot = std::nullopt) {
  auto ok = charts::validate_chart_reply(reply, "interest", "7d", snapshot);
  return ok ? "" : ok.error();
}

json::Value number(std::string_view text) {
  return json::parse(text).value();
}

TEST(ChartSelection, KindPeriodAndSnapshotForms) {
  const std::string valid = chart_snapshot_id(42);
  std::string upper = valid;
  upper[0] = 'A';
  std::string dash_at_7 = valid;
  std::swap(dash_at_7[7], dash_at_7[8]);
  const struct {
    const char* kind;
    const char* period;
    std::optional<std::string> snapshot;
    std::string_view text;
  } cases[] = {
      {"interest", "7d", std::nullopt, ""},
      {"releases", "30d", std::nullopt, ""},
      {"interest", "all", valid, ""},
      {"interest", "7d", "0123abcd-ef01-2345-6789-abcdef012345", ""},
      {"Interest", "7d", std::nullopt, "Choose a supported chart and period."},
      {"interest", "14d", std::nullopt, "Choose a supported chart and period."},
      {"", "7d", std::nullopt, "Choose a supported chart and period."},
      {"interest", "7D", valid, "Choose a supported chart and period."},
      {"interest", "7d", upper, "Choose a valid saved chart."},
      {"interest", "7d", valid.substr(1), "Choose a valid saved chart."},
      {"interest", "7d", valid + "0", "Choose a valid saved chart."},
      {"interest", "7d", dash_at_7, "Choose a valid saved chart."},
      {"interest", "7d", "0123abcd-ef01-2345-6789-abcdef01234g", "Choose a valid saved chart."},
      {"interest", "7d", std::string(""), "Choose a valid saved chart."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.period + " " + c.snapshot.value_or("-"));
    auto ok = charts::validate_chart_selection(c.kind, c.period, c.snapshot);
    EXPECT_EQ(ok ? "" : ok.error(), c.text);
  }
}

TEST(ChartLinks, SitePathsAndServiceHosts) {
  const struct {
    const char* text;
    bool site_paths;
    bool ok;
  } cases[] = {
      {"/game/x", true, true},
      {"/game/x", false, false},
      {"/", true, true},
      {"", true, false},
      {"//evil.example/x", true, false},
      {"/game\\x", true, false},
      {"game/x", true, false},
      {"https://community.marrowvista.games/game/x", false, true},
      {"https://community.marrowvista.games/game/x", true, true},
      {"https://COMMUNITY.marrowvista.games/x", false, true},
      {"https://community.marrowvista.games:443/x", false, true},
      {"https://community.marrowvista.games:8443/x", false, false},
      {"https://user@community.marrowvista.games/x", false, false},
      {"https://user:secret@community.marrowvista.games/x", false, false},
      {"https://:secret@community.marrowvista.games/x", false, false},
      {"http://community.marrowvista.games/x", false, false},
      {"https://github.com/maker/project", false, true},
      {"https://api.github.com/repos/x", false, false},
      {"https://community.marrowvista.games.evil.example/", false, false},
      {"https://evil.example/", false, false},
      {"ftp://github.com/x", false, false},
      {"javascript:alert(1)", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.site_paths ? " (site paths)" : ""));
    EXPECT_EQ(charts::is_service_link(c.text, c.site_paths), c.ok);
  }
}

using Change = std::function<void(json::Value&)>;

json::Value& first_row(json::Value& reply) {
  return reply["document"]["rows"][0];
}

json::Value rows(unsigned n) {
  return test_support::chart_document("interest", "7d", "2024-05-03", n)["rows"];
}

TEST(ChartReply, DocumentRowsAndTheirLimits) {
  const struct {
    const char* what;
    Change change;
    std::string_view text;
  } cases[] = {
      {"as built", [](json::Value&) {}, ""},
      {"0 rows", [](json::Value& r) { r["document"]["rows"] = json::Value::array(); }, CHART_DOCUMENT_INVALID},
      {"1000 rows", [](json::Value& r) { r["document"]["rows"] = rows(1000); }, ""},
      {"1001 rows", [](json::Value& r) { r["document"]["rows"] = rows(1001); }, CHART_DOCUMENT_INVALID},
      {"duplicate id", [](json::Value& r) {
         auto list = rows(3);
         list[2]["project"]["id"] = "project-0";
         r["document"]["rows"] = list;
       }, CHART_DOCUMENT_INVALID},
      {"id of 100", [](json::Value& r) { first_row(r)["project"]["id"] = std::string(100, 'a'); }, ""},
      {"id of 101", [](json::Value& r) { first_row(r)["project"]["id"] = std::string(101, 'a'); }, CHART_DOCUMENT_INVALID},
      {"id upper", [](json::Value& r) { first_row(r)["project"]["id"] = "Project"; }, CHART_DOCUMENT_INVALID},
      {"interest 2^53-1", [](json::Value& r) { first_row(r)["interest"] = number("9007199254740991"); }, ""},
      {"interest 2^53", [](json::Value& r) { first_row(r)["interest"] = number("9007199254740992"); }, CHART_DOCUMENT_INVALID},
      {"interest 0", [](json::Value& r) { first_row(r)["interest"] = number("0"); }, ""},
      {"interest -1", [](json::Value& r) { first_row(r)["interest"] = number("-1"); }, CHART_DOCUMENT_INVALID},
      {"interest 1.0", [](json::Value& r) { first_row(r)["interest"] = number("1.0"); }, CHART_DOCUMENT_INVALID},
      {"interest 1e3", [](json::Value& r) { first_row(r)["interest"] = number("1e3"); }, CHART_DOCUMENT_INVALID},
      {"interest text", [](json::Value& r) { first_row(r)["interest"] = "7"; }, CHART_DOCUMENT_INVALID},
      {"title 500", [](json::Value& r) { first_row(r)["project"]["title"] = std::string(500, 't'); }, ""},
      {"title 501", [](json::Value& r) { first_row(r)["project"]["title"] = std::string(501, 't'); }, CHART_DOCUMENT_INVALID},
      {"title of 250 two-byte letters", [](json::Value& r) {
         std::string title;
         for (int i = 0; i < 251; ++i) title += "\xc3\xa9";
         first_row(r)["project"]["title"] = title;
       }, CHART_DOCUMENT_INVALID},
      {"empty title", [](json::Value& r) { first_row(r)["project"]["title"] = ""; }, CHART_DOCUMENT_INVALID},
      {"tag 800", [](json::Value& r) { first_row(r)["releases"][0]["tag"] = std::string(800, 'v'); }, ""},
      {"tag 801", [](json::Value& r) { first_row(r)["releases"][0]["tag"] = std::string(801, 'v'); }, CHART_DOCUMENT_INVALID},
      {"5 releases", [](json::Value& r) {
         auto& list = first_row(r)["releases"];
         while (list.size() < 5) list.push_back(list[0]);
       }, ""},
      {"6 releases", [](json::Value& r) {
         auto& list = first_row(r)["releases"];
         while (list.size() < 6) list.push_back(list[0]);
       }, CHART_DOCUMENT_INVALID},
      {"release site path", [](json::Value& r) { first_row(r)["releases"][0]["url"] = "/game/x"; }, CHART_DOCUMENT_INVALID},
      {"release time", [](json::Value& r) { first_row(r)["releases"][0]["publishedAt"] = "2024-05-01"; }, CHART_DOCUMENT_INVALID},
      {"repo empty", [](json::Value& r) { first_row(r)["project"]["repo"] = ""; }, ""},
      {"repo null", [](json::Value& r) { first_row(r)["project"]["repo"] = nullptr; }, ""},
      {"repo 7", [](json::Value& r) { first_row(r)["project"]["repo"] = 7; }, ""},
      {"repo missing", [](json::Value& r) { first_row(r)["project"].erase("repo"); }, ""},
      {"repo http", [](json::Value& r) { first_row(r)["project"]["repo"] = "http://github.com/maker/x"; }, CHART_DOCUMENT_INVALID},
      {"repo site path", [](json::Value& r) { first_row(r)["project"]["repo"] = "/game/x"; }, CHART_DOCUMENT_INVALID},
      {"url on another host", [](json::Value& r) { first_row(r)["project"]["url"] = "https://evil.example/"; }, CHART_DOCUMENT_INVALID},
      {"thumbnail missing", [](json::Value& r) { first_row(r)["project"].erase("thumbnail"); }, CHART_DOCUMENT_INVALID},
      {"requirements missing", [](json::Value& r) { first_row(r)["project"].erase("requirements"); }, CHART_DOCUMENT_INVALID},
      {"platforms not a list", [](json::Value& r) { first_row(r)["project"]["platforms"] = "windows"; }, CHART_DOCUMENT_INVALID},
      {"platforms unchecked", [](json::Value& r) { first_row(r)["project"]["platforms"] = json::Value::array({7, nullptr}); }, ""},
      {"row not an object", [](json::Value& r) { first_row(r) = 7; }, CHART_DOCUMENT_INVALID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json::Value reply = chart_reply();
    c.change(reply);
    EXPECT_EQ(outcome(reply), c.text);
  }
}

TEST(ChartReply, SnapshotAndDocumentAgree) {
  const struct {
    const char* what;
    Change change;
    std::optional<std::string> requested;
    std::string_view text;
  } cases[] = {
      {"requested snapshot", [](json::Value&) {}, chart_snapshot_id(1), ""},
      {"another snapshot requested", [](json::Value&) {}, chart_snapshot_id(2), CHART_DOCUMENT_INVALID},
      {"no snapshot", [](json::Value& r) { r.erase("snapshot"); }, std::nullopt, "Chart identity is unavailable."},
      {"numeric id", [](json::Value& r) { r["snapshot"]["id"] = 1; }, std::nullopt, "Chart identity is unavailable."},
      {"upper-case id", [](json::Value& r) { r["snapshot"]["id"] = "00000000-0000-4000-8000-00000000000A"; }, std::nullopt, "Choose a valid saved chart."},
      {"available false", [](json::Value& r) { r["available"] = false; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"available 1", [](json::Value& r) { r["available"] = 1; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"snapshot kind", [](json::Value& r) { r["snapshot"]["kind"] = "releases"; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"snapshot period", [](json::Value& r) { r["snapshot"]["period"] = "30d"; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"document kind", [](json::Value& r) { r["document"]["kind"] = "releases"; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"schema 2", [](json::Value& r) { r["document"]["schemaVersion"] = 2; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"schema 1.0", [](json::Value& r) { r["document"]["schemaVersion"] = number("1.0"); }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"unpadded day", [](json::Value& r) {
         r["document"]["day"] = "2024-5-3";
         r["snapshot"]["day"] = "2024-5-3";
       }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"no such day", [](json::Value& r) {
         r["document"]["day"] = "2023-02-29";
         r["snapshot"]["day"] = "2023-02-29";
       }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"days differ", [](json::Value& r) { r["snapshot"]["day"] = "2024-05-02"; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"window end", [](json::Value& r) { r["document"]["window"]["to"] = "2024-05-03 00:00:00Z"; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"published time", [](json::Value& r) { r["snapshot"]["publishedAt"] = "2024-05-03T00:05:00"; }, std::nullopt, CHART_DOCUMENT_INVALID},
      {"published lower-case", [](json::Value& r) { r["snapshot"]["publishedAt"] = "2024-05-03t00:05:00.25+02:00"; }, std::nullopt, ""},
      {"not an object", [](json::Value& r) { r = json::Value::array(); }, std::nullopt, "Chart identity is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json::Value reply = chart_reply();
    c.change(reply);
    EXPECT_EQ(outcome(reply, c.requested), c.text);
  }
}

TEST(ChartReply, PreviousDocumentAndComparison) {
  const auto previous = [](std::string_view day) {
    return test_support::chart_document("interest", "7d", day);
  };
  const struct {
    const char* what;
    Change change;
    std::string_view text;
  } cases[] = {
      {"null, no comparison", [](json::Value& r) { r["previousDocument"] = nullptr; }, ""},
      {"null, comparison unexamined", [](json::Value& r) {
         r["previousDocument"] = nullptr;
         r["comparison"] = 7;
       }, ""},
      // The previous document repeats the current one's project ids: each
      // document has its own set of seen ids.
      {"earlier day", [&](json::Value& r) {
         r["previousDocument"] = previous("2024-05-02");
         r["comparison"] = {{"day", "2024-05-02"}, {"moved", 3}};
       }, ""},
      {"same day", [&](json::Value& r) {
         r["previousDocument"] = previous("2024-05-03");
         r["comparison"] = {{"day", "2024-05-03"}};
       }, CHART_COMPARISON_INVALID},
      {"later day", [&](json::Value& r) {
         r["previousDocument"] = previous("2024-05-04");
         r["comparison"] = {{"day", "2024-05-04"}};
       }, CHART_COMPARISON_INVALID},
      {"comparison missing", [&](json::Value& r) { r["previousDocument"] = previous("2024-05-02"); }, CHART_COMPARISON_INVALID},
      {"comparison on another day", [&](json::Value& r) {
         r["previousDocument"] = previous("2024-05-02");
         r["comparison"] = {{"day", "2024-05-01"}};
       }, CHART_COMPARISON_INVALID},
      {"previous of another kind", [&](json::Value& r) {
         r["previousDocument"] = test_support::chart_document("releases", "7d", "2024-05-02");
         r["comparison"] = {{"day", "2024-05-02"}};
       }, CHART_COMPARISON_INVALID},
      {"previous not a document", [](json::Value& r) { r["previousDocument"] = 7; }, CHART_COMPARISON_INVALID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json::Value reply = chart_reply();
    c.change(reply);
    EXPECT_EQ(outcome(reply), c.text);
  }
}

}  // namespace
