#include "charts/chart_request.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/chart_cache_file.hpp"
#include "commands/command_tasks.hpp"
#include "documents/document_store.hpp"
#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/blocked_save.hpp"
#include "support/chart_documents.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_chart_service.hpp"
#include "support/forwarding_file_system.hpp"

namespace {

using test_support::chart_reply;
using test_support::chart_snapshot_id;
using test_support::Reply;

constexpr std::string_view TOO_LARGE = "This chart response exceeds its size limit.";
constexpr std::string_view UNAVAILABLE = "Community charts are temporarily unavailable.";

std::string compact(const json::Value& value) {
  return json::write(value, json::Form::compact).value();
}

std::string mode(const json::Value& reply) {
  return reply["transport"]["mode"].get<std::string>();
}

Reply json_reply(const json::Value& value, int status = 200) {
  return Reply::json(compact(value), status);
}

// A JSON text of exactly `size` bytes: a history reply with one padded item.
std::string history_of_size(std::size_t size) {
  const std::string bare = R"({"items":[""]})";
  return R"({"items":[")" + std::string(size - bare.size(), 'x') + R"("]})";
}

Reply framed(std::string body, Reply::Framing framing) {
  Reply reply = Reply::json(std::move(body));
  reply.framing = framing;
  return reply;
}

json::Value items(std::size_t n) {
  json::Value list = json::Value::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back({{"day", "2024-05-01"}, {"id", "x"}});
  return json::Value{{"items", list}};
}

// A file system that throws on its next read, once.
class ThrowingOnce final : public test_support::ForwardingFileSystem {
 public:
  std::expected<std::string, platform::ReadFailure> read_file(const std::filesystem::path& p,
                                                              std::uint64_t limit) const override {
    if (armed_) {
      armed_ = false;
      throw std::runtime_error("disk vanished");
    }
    return real().read_file(p, limit);
  }

 private:
  mutable bool armed_ = true;
};

// A fake service, a data folder and the request's settings. Several can live
// in one test, one after the other.
struct ChartWorld {
  Result<json::Value> fetch(std::string_view action,
                            std::optional<std::string> snapshot = std::nullopt,
                            bool offline = false) {
    return charts::fetch_chart(cache, offline, action, "interest", "7d", snapshot, service);
  }
  // Puts a document of the selection into the cache through the service.
  void cache_document(unsigned snapshot) {
    fake.answer_document(json_reply(chart_reply(snapshot)));
    auto reply = fetch("document");
    ASSERT_TRUE(reply) << reply.error();
    ASSERT_FALSE(reply->contains("cacheWarning"));
  }
  std::vector<std::string> cached_ids() const {
    std::vector<std::string> out;
    for (const auto& saved : charts::load_chart_cache(cache).documents)
      out.push_back(saved.document["snapshot"]["id"].get<std::string>());
    return out;
  }

  test_support::FakeChartService fake;
  test_support::DataFolderFixture folder;
  std::filesystem::path cache = folder / charts::CHART_CACHE_FILE;
  charts::ChartService service;
};

class ChartRequest : public ::testing::Test, public ChartWorld {};

TEST_F(ChartRequest, SelectionIsCheckedFirstAlsoOffline) {
  const struct {
    const char* action;
    const char* kind;
    const char* period;
    std::optional<std::string> snapshot;
    std::string_view text;
  } cases[] = {
      {"publish", "interest", "7d", std::nullopt, "Charts support public read-only views."},
      {"History", "interest", "7d", std::nullopt, "Charts support public read-only views."},
      {"history", "Interest", "7d", std::nullopt, "Choose a supported chart and period."},
      {"document", "interest", "14d", std::nullopt, "Choose a supported chart and period."},
      {"document", "interest", "7d", "00000000-0000-4000-8000-00000000000A",
       "Choose a valid saved chart."},
      {"history", "interest", "7d", chart_snapshot_id(1).substr(1), "Choose a valid saved chart."},
      {"document", "interest", "7d", chart_snapshot_id(1) + "0", "Choose a valid saved chart."},
  };
  for (const bool offline : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.action) + " " + c.kind + " " + c.period +
                   (offline ? " offline" : ""));
      auto reply =
          charts::fetch_chart(cache, offline, c.action, c.kind, c.period, c.snapshot, service);
      EXPECT_EQ(reply.error(), c.text);
    }
  }
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(ChartRequest, TheRequestAsItArrives) {
  fake.answer_document(json_reply(chart_reply(5)));
  ASSERT_TRUE(fetch("document", chart_snapshot_id(5)));
  fake.answer_history(json_reply(items(2)));
  ASSERT_TRUE(fetch("history"));

  const auto sent = fake.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].target,
            "/api/charts/document?kind=interest&period=7d&snapshot=" + chart_snapshot_id(5));
  EXPECT_EQ(sent[1].target, "/api/charts/history?kind=interest&period=7d");
  for (const auto& request : sent) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Host"})) << "no agent, no session";
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.body, "");
  }
}

TEST_F(ChartRequest, OfflineAnswersComeFromTheCacheAlone) {
  EXPECT_EQ(compact(fetch("history", chart_snapshot_id(1), true).value()),
            R"({"items":[],"transport":{"mode":"cached"}})");
  EXPECT_EQ(fetch("document", std::nullopt, true).error(),
            "No saved copy of this chart is available. Connect to the internet to load it first.");
  EXPECT_TRUE(fake.requests().empty());

  cache_document(3);
  fake.server().clear_requests();
  const json::Value reply = fetch("document", std::nullopt, true).value();
  EXPECT_EQ(mode(reply), "cached");
  EXPECT_EQ(reply["snapshot"]["id"], chart_snapshot_id(3));
  EXPECT_EQ(fetch("history", std::nullopt, true).value()["items"].size(), 1u);
  EXPECT_TRUE(fake.requests().empty());
}

// Each failure of the service, first with nothing cached (the network text),
// then with a document of the selection cached (answered from it, or not).
TEST_F(ChartRequest, OnlineOutcomes) {
  using Setup = std::function<void(ChartWorld&)>;
  const auto answer = [](Reply reply) {
    return [reply](ChartWorld& t) {
      t.fake.answer_document(reply);
      t.fake.answer_history(reply);
    };
  };
  const auto status = [&](int code) { return answer(Reply::json(R"({"error":"x"})", code)); };
  Reply early_close = json_reply(chart_reply(9));
  early_close.close_after = 100;
  Reply stall = json_reply(chart_reply(9));
  stall.stall_after_headers = std::chrono::seconds(4);

  const struct {
    const char* what;
    Setup setup;
    std::string_view text;
    bool from_cache;
  } cases[] = {
      {"address", [](ChartWorld& t) { t.service.origin = "not an origin"; },
       "Chart address is invalid.", false},
      {"client",
       [](ChartWorld& t) {
         t.service.build_client =
             [](platform::http::ClientOptions) -> Result<std::unique_ptr<platform::http::Client>> {
           return fail("no HTTP");
         };
       },
       "Could not connect to community charts.", true},
      {"no response", [](ChartWorld& t) { t.fake.stop_answering(); },
       "Community charts could not be reached.", true},
      {"404", status(404), "This saved chart is unavailable. Choose the latest published chart.",
       false},
      {"429", status(429), UNAVAILABLE, true},
      {"500", status(500), UNAVAILABLE, true},
      {"503", status(503), UNAVAILABLE, true},
      {"599", status(599), UNAVAILABLE, true},
      {"400", status(400), UNAVAILABLE, false},
      {"403", status(403), UNAVAILABLE, false},
      {"302", answer(Reply::redirect("https://community.marrowvista.games/elsewhere")), UNAVAILABLE,
       false},
      {"declared 2,000,001", answer(framed(history_of_size(2'000'001), Reply::Framing::length)),
       TOO_LARGE, false},
      {"early close", answer(early_close), "The chart response was interrupted.", true},
      {"stall past the timeout",
       [stall](ChartWorld& t) {
         // Long enough for a handshake on a busy machine, far shorter than the stall.
         t.service.timeout = std::chrono::seconds(2);
         t.fake.answer_document(stall);
         t.fake.answer_history(stall);
       },
       "The chart response was interrupted.", true},
      {"chunked 2,000,001", answer(framed(history_of_size(2'000'001), Reply::Framing::chunked)),
       TOO_LARGE, false},
      {"closed after 2,000,001", answer(framed(history_of_size(2'000'001), Reply::Framing::close)),
       TOO_LARGE, false},
      {"not JSON", answer(Reply::json("{\"items\":[")), "The chart response could not be read.",
       false},
      {"empty body", answer(Reply::json("")), "The chart response could not be read.", false},
  };
  const auto check_cached = [](const Result<json::Value>& reply, std::string_view action,
                               std::optional<unsigned> snapshot) {
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(mode(*reply), "cached");
    if (action == "document") {
      EXPECT_EQ((*reply)["snapshot"]["id"], chart_snapshot_id(*snapshot));
      return;
    }
    json::Value expected = json::Value::array();
    if (snapshot)
      expected.push_back({{"day", "2024-05-03"},
                          {"id", chart_snapshot_id(*snapshot)},
                          {"publishedAt", "2024-05-03T00:05:00Z"}});
    EXPECT_EQ(compact(reply->at("items")), compact(expected));
  };
  for (const std::string_view action : {"document", "history"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(action) + ": " + c.what);
      {
        ChartWorld empty_cache;
        c.setup(empty_cache);
        auto reply = empty_cache.fetch(action);
        // The cache's history is an answer even when it holds nothing.
        if (c.from_cache && action == "history")
          check_cached(reply, action, std::nullopt);
        else
          EXPECT_EQ(reply.error(), c.text);
      }
      ChartWorld cached;
      cached.cache_document(4);
      c.setup(cached);
      auto reply = cached.fetch(action);
      if (c.from_cache)
        check_cached(reply, action, 4);
      else
        EXPECT_EQ(reply.error(), c.text);
    }
  }
}

TEST_F(ChartRequest, SuccessfulReplies) {
  for (const auto framing :
       {Reply::Framing::length, Reply::Framing::chunked, Reply::Framing::close}) {
    fake.answer_history(framed(history_of_size(2'000'000), framing));
    auto reply = fetch("history");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(mode(*reply), "online");
  }

  fake.answer_history(json_reply(items(30)));
  EXPECT_EQ(fetch("history").value()["items"].size(), 30u);
  for (const json::Value& bad :
       {items(31), json::Value::object(), json::Value{{"items", {{"a", 1}}}}, json::Value::array(),
        json::Value(nullptr)}) {
    SCOPED_TRACE(compact(bad));
    fake.answer_history(json_reply(bad));
    EXPECT_EQ(fetch("history").error(), "The chart date list is unavailable.");
  }
  EXPECT_TRUE(cached_ids().empty()) << "history replies are never cached";

  json::Value unavailable = {
      {"available", false}, {"reason", "unpublished"}, {"transport", "theirs"}};
  fake.answer_document(json_reply(unavailable));
  EXPECT_EQ(compact(fetch("document").value()),
            R"({"available":false,"reason":"unpublished","transport":{"mode":"online"}})");
  fake.answer_document(Reply::json("null"));
  EXPECT_EQ(compact(fetch("document").value()), R"({"transport":{"mode":"online"}})");
  fake.answer_document(Reply::json(R"([{"available":true}])"));
  EXPECT_EQ(fetch("document").error(), "The chart connection was interrupted.");
  fake.answer_document(Reply::json("7"));
  EXPECT_EQ(fetch("document").error(), "The chart connection was interrupted.");
  EXPECT_TRUE(cached_ids().empty());

  json::Value invalid = chart_reply(1);
  invalid["document"]["rows"] = json::Value::array();
  fake.answer_document(json_reply(invalid));
  EXPECT_EQ(fetch("document").error(),
            "This chart document is invalid. The previous saved chart was kept.");
  fake.answer_document(json_reply(chart_reply(1)));
  EXPECT_EQ(fetch("document", chart_snapshot_id(2)).error(),
            "This chart document is invalid. The previous saved chart was kept.");
  EXPECT_TRUE(cached_ids().empty());

  const json::Value good = fetch("document").value();
  EXPECT_EQ(mode(good), "online");
  EXPECT_FALSE(good.contains("cacheWarning"));
  EXPECT_EQ(cached_ids(), std::vector<std::string>{chart_snapshot_id(1)});
  EXPECT_EQ(compact(charts::load_chart_cache(cache).documents[0].document),
            compact(json::with_sorted_keys(chart_reply(1))))
      << "saved as received, without markers";
}

TEST_F(ChartRequest, NotFoundIsFinalEvenWhenTheSnapshotIsCached) {
  cache_document(6);
  fake.answer_document(Reply::json("{}", 404));
  EXPECT_EQ(fetch("document", chart_snapshot_id(6)).error(),
            "This saved chart is unavailable. Choose the latest published chart.");
}

TEST_F(ChartRequest, ACacheThatCannotBeWrittenWarns) {
  cache_document(1);
  const std::string before = folder.read(charts::CHART_CACHE_FILE);
  test_support::block_saves_of(cache);
  fake.answer_document(json_reply(chart_reply(2)));
  const json::Value reply = fetch("document").value();
  EXPECT_EQ(mode(reply), "online");
  EXPECT_EQ(reply["cacheWarning"], test_support::blocked_save_text(cache));
  EXPECT_EQ(reply["snapshot"]["id"], chart_snapshot_id(2));
  EXPECT_EQ(folder.read(charts::CHART_CACHE_FILE), before);
}

// Pass-through values of every awkward kind survive the trip to the file and
// back with the hash they were saved with.
TEST_F(ChartRequest, HashesStayStableAcrossSavesAndLoads) {
  std::string text = compact(chart_reply(7));
  text.insert(1,
              R"("zz":{"b":[0.1,1.0,-0.0,1e21,5e-324,18446744073709551615,-9223372036854775808],)"
              R"("a":["\u001f","\u2028","é","\ud83d\ude00","😀"]},)");
  fake.answer_document(Reply::json(text));
  const json::Value online = fetch("document").value();
  ASSERT_FALSE(online.contains("cacheWarning"));
  const auto first = charts::load_chart_cache(cache);
  ASSERT_EQ(first.documents.size(), 1u);
  const std::string hash = first.documents[0].hash;
  EXPECT_EQ(hash, charts::chart_document_hash(json::parse(text).value()).value());

  fake.answer_document(Reply::json("{}", 503));
  const json::Value served = fetch("document").value();
  EXPECT_EQ(mode(served), "cached");
  EXPECT_EQ(compact(charts::with_transport(served, "online")), compact(online));

  // A save of another chart writes the entry out again; it still matches.
  fake.answer_document(json_reply(chart_reply(8)));
  ASSERT_TRUE(fetch("document"));
  for (int load = 0; load < 2; ++load) {
    const auto again = charts::load_chart_cache(cache);
    ASSERT_EQ(again.documents.size(), 2u);
    EXPECT_EQ(again.documents[1].hash, hash);
  }
  const std::string file = folder.read(charts::CHART_CACHE_FILE);
  EXPECT_NE(file.find(R"("a": [)"), std::string::npos);
  EXPECT_LT(file.find(R"("a": [)"), file.find(R"("b": [)")) << "members kept in key order";
}

TEST_F(ChartRequest, AThrowFailsOnlyItsOwnRequest) {
  cache_document(2);
  ThrowingOnce throwing;
  service.file_system = &throwing;
  auto first = commands::run_blocking<json::Value>(
      [&] { return fetch("document", std::nullopt, true); }, charts::CHART_CONNECTION_INTERRUPTED);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "The chart connection was interrupted.");
  auto next = charts::read_chart_from_cache(cache, "document", "interest", "7d", std::nullopt);
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ((*next)["snapshot"]["id"], chart_snapshot_id(2));
  EXPECT_EQ(mode(fetch("document", std::nullopt, true).value()), "cached");
}

}  // namespace
