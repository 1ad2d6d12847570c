// The loopback host against a real client on 127.0.0.1: the token, the Host
// and Origin checks, the policy header and command answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <thread>

#include "app/page_request.hpp"
#include "assets/table_builder.hpp"
#include "platform/linux/loopback_host.hpp"

namespace {

class LoopbackHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    built_ = assets::build_asset_table(
        {{"/index.html", "<!doctype html><title>t</title>"}, {"/assets/index-a.js", "export {}"}});
    announce_ = std::tmpfile();
    platform::LoopbackHost::Options options;
    options.assets = &built_.table;
    options.base_policy = "default-src 'self'; connect-src ipc: ";
    options.announce = announce_;
    host_ = std::make_unique<platform::LoopbackHost>(options);
    platform::HostHooks hooks;
    hooks.page_request = [this](platform::PageRequest request, platform::PageReply reply) {
      ++requests_;
      app::handle_page_request(app_, {}, std::move(request), std::move(reply));
    };
    thread_ = std::thread([this, hooks] { (void)host_->run(hooks); });
    for (int i = 0; i < 500 && announced().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(announced().empty());
  }
  void TearDown() override {
    host_->stop();
    thread_.join();
    std::fclose(announce_);
  }
  std::string announced() {
    std::fflush(announce_);
    std::rewind(announce_);
    char buf[256] = {};
    const auto n = std::fread(buf, 1, sizeof buf - 1, announce_);
    return std::string(buf, n);
  }
  httplib::Client client() { return httplib::Client("127.0.0.1", host_->port()); }
  httplib::Headers bearer() { return {{"Authorization", "Bearer " + host_->token()}}; }

  assets::BuiltTable built_;
  commands::Application app_{{}};
  std::FILE* announce_ = nullptr;
  std::unique_ptr<platform::LoopbackHost> host_;
  std::thread thread_;
  std::atomic<int> requests_{0};
};

TEST_F(LoopbackHostTest, PrintsOneLineWithItsAddressAndToken) {
  EXPECT_EQ(announced(), "Serving on http://127.0.0.1:" + std::to_string(host_->port()) +
                             "/?token=" + host_->token() + "\n");
  EXPECT_EQ(host_->token().size(), 64u);
}

TEST_F(LoopbackHostTest, ServesThePageWithThePolicyHeader) {
  auto c = client();
  auto res = c.Get("/?token=x");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "<!doctype html><title>t</title>");
  EXPECT_EQ(
      res->get_header_value("Content-Security-Policy"),
      "default-src 'self'; connect-src ipc: http://127.0.0.1:" + std::to_string(host_->port()) +
          "; script-src 'self' " + assets::sha256_source("export {}"));
  auto js = c.Get("/assets/index-a.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript");
  EXPECT_FALSE(js->has_header("Content-Security-Policy"));
}

TEST_F(LoopbackHostTest, CommandsAnswerWithJsonOrTheFailureText) {
  auto c = client();
  auto unknown = c.Post("/ipc/snapshotx", bearer(), "{}", "application/json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 400);
  EXPECT_EQ(unknown->body, "\"Command snapshotx not found\"");
  auto close = c.Post("/ipc/close_launcher_window", bearer(), "{}", "application/json");
  ASSERT_TRUE(close);
  EXPECT_EQ(close->status, 400);
  EXPECT_EQ(close->body, "\"Launcher window unavailable.\"");
}

TEST_F(LoopbackHostTest, RefusesWithoutTheTokenOrWithAForeignHostOrOrigin) {
  struct Case {
    std::string name;
    httplib::Headers headers;
    std::string path = "/ipc/close_launcher_window";
  };
  const std::string token = host_->token();
  const std::string port = std::to_string(host_->port());
  const Case cases[] = {
      {"no token", {}},
      {"wrong token", {{"Authorization", "Bearer " + std::string(64, '0')}}},
      {"token without scheme", {{"Authorization", token}}},
      {"foreign origin", {{"Authorization", "Bearer " + token}, {"Origin", "http://evil.example"}}},
      {"other port origin",
       {{"Authorization", "Bearer " + token}, {"Origin", "http://127.0.0.1:1"}}},
      {"foreign host", {{"Authorization", "Bearer " + token}, {"Host", "evil.example:" + port}}},
      {"localhost name", {{"Authorization", "Bearer " + token}, {"Host", "localhost:" + port}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cl = client();
    auto res = cl.Post(c.path, c.headers, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
  }
  EXPECT_EQ(requests_.load(), 0);
  auto cl = client();
  auto page = cl.Get("/", {{"Host", "evil.example:" + port}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  auto own = cl.Post("/ipc/close_launcher_window",
                     {{"Authorization", "Bearer " + token}, {"Origin", "http://127.0.0.1:" + port}},
                     "{}", "application/json");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 400);
  EXPECT_EQ(requests_.load(), 1);
}

}  // namespace
