/*
 * Runs the HTTP client against a fake server, then checks the URL parser, resolver, writer and
 * form encoder without any network. The fixture maps three public host names to the server and
 * adds a test CA, so tests can send ordinary https URLs. A network test registers its routes,
 * builds a client, sends a request, then checks both the response and the request as the server
 * recorded it. The routing is set for the process rather than for one client, so SetUp puts it in
 * place before a test body runs and TearDown replaces it afterwards. The URL tests are mostly
 * tables of spellings with the parts expected from each.
 */
#include "platform/http.hpp"

#include <gtest/gtest.h>

#include "support/fake_server.hpp"
#include "support/no_route_out.hpp"
#include "support/test_ca.hpp"

namespace {

using platform::http::BodyEnd;
using platform::http::CappedBody;
using test_support::FakeServer;
using test_support::Reply;

platform::http::Request get(std::string url, platform::http::Headers headers = {}) {
  platform::http::Request r;
  r.url = std::move(url);
  r.headers = std::move(headers);
  return r;
}

// Both ends are inclusive, and an absent `last` leaves the range open: (5, 9) goes out as
// "bytes=5-9" and (100, nullopt) as "bytes=100-".
platform::http::Request ranged(std::string url, std::uint64_t first,
                               std::optional<std::uint64_t> last) {
  auto r = get(std::move(url));
  r.range = {{first, last}};
  return r;
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::http::Routing r;
    // Requests for these names go to the server under their own https URLs. The test CA has to be
    // added as well, since the server cannot hold certificates that the usual roots vouch for.
    r.connect_to =
        server.connect_to({"api.github.com", "github.com", "objects.githubusercontent.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
  }
  // The routing outlives the fixture but the server does not, so it is replaced here; otherwise a
  // later test could be sent to a port that is gone.
  void TearDown() override { platform::http::set_routing(test_support::no_route_out()); }

  // Fills in an agent only when the options have none, so a test of the empty agent has to call
  // build_client itself. The result is dereferenced unchecked: options passed here must be ones
  // that build.
  std::unique_ptr<platform::http::Client> client(platform::http::ClientOptions o = {}) {
    if (o.user_agent.empty()) o.user_agent = "dorvo-test";
    return std::move(*platform::http::build_client(std::move(o)));
  }

  FakeServer server;
};

TEST_F(HttpTest, SendsOnlyTheNamedHeaders) {
  server.route("GET", "/repos/a/b/releases/latest", Reply::json("{}"));
  std::string body;
  // The comma expression appends the piece and yields true, which lets the transfer go on. Most
  // sinks in these tests have this form.
  auto r = client()->send(
      get("https://api.github.com/repos/a/b/releases/latest",
          {{"Accept", "application/vnd.github+json"}, {"X-GitHub-Api-Version", "2022-11-28"}}),
      [&](std::string_view c) { return body.append(c), true; });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(body, "{}");
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  std::vector<std::string> names;
  for (const auto& [k, v] : reqs[0].headers) names.push_back(k);
  // Sorting makes the check independent of the order on the wire. The whole list is compared, so
  // an extra or repeated header fails it too.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Accept", "Host", "User-Agent", "X-GitHub-Api-Version"}));
  EXPECT_EQ(reqs[0].header("User-Agent"), "dorvo-test");

  // Without an Accept of the caller's, none is sent (libcurl's own is removed).
  ASSERT_TRUE(client()->send(get("https://api.github.com/x"), {}));
  // No route is set for /x, which does not matter: only the recorded request is looked at, so
  // send() merely has to come back with some response.
  EXPECT_FALSE(server.requests().back().header("Accept"));
}

TEST_F(HttpTest, AnEmptyAgentSendsNoUserAgent) {
  server.route("GET", "/x", Reply::json("{}"));
  // Built directly because client() would put "dorvo-test" in place of the empty agent.
  auto bare = platform::http::build_client({});
  ASSERT_TRUE(bare);
  ASSERT_TRUE((*bare)->send(get("https://api.github.com/x"), {}));
  const auto sent = server.requests().back();
  EXPECT_FALSE(sent.header("User-Agent"));
  EXPECT_EQ(sent.headers.size(), 1u) << "Host alone";
}

TEST_F(HttpTest, RedirectsPassThePolicyHopByHop) {
  server.route("GET", "/one", Reply::redirect("https://github.com/two"));
  server.route("GET", "/two", Reply::redirect("/three", 301));
  server.route("GET", "/three", Reply::json("done"));
  std::vector<std::string> seen;
  platform::http::ClientOptions o;
  // The policy gets the next URL already resolved, and the URLs requested so far. From /one the
  // first hop is github.com/two with 1 visited; the relative "/three" then resolves against
  // github.com, with 2 visited.
  o.redirect_policy = [&](const platform::Url& next,
                          const std::vector<std::string>& visited) -> Status {
    seen.push_back(next.text() + " after " + std::to_string(visited.size()));
    return {};
  };
  std::string body;
  auto r = client(o)->send(get("https://api.github.com/one"),
                           [&](std::string_view c) { return body.append(c), true; });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(body, "done");
  EXPECT_EQ(r->final_url, "https://github.com/three");
  EXPECT_EQ(seen, (std::vector<std::string>{"https://github.com/two after 1",
                                            "https://github.com/three after 2"}));

  // client() takes its options by value, so `o` can be given another policy without touching the
  // client built before.
  o.redirect_policy = [](const platform::Url&, const std::vector<std::string>&) -> Status {
    return fail("Unapproved release redirect");
  };
  // A refusal by the policy fails the whole send, and the policy's own text comes back as the
  // error unchanged.
  auto refused = client(o)->send(get("https://api.github.com/one"), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unapproved release redirect");

  // Without a policy the 3xx itself is the answer.
  auto plain = client()->send(get("https://api.github.com/one"), {});
  ASSERT_TRUE(plain);
  // 302 is what Reply::redirect uses when no status is passed, unlike the explicit 301 of /two.
  EXPECT_EQ(plain->status, 302);
  EXPECT_EQ(plain->header("location"), "https://github.com/two");
}

// With a cap of 1000, a body of 1000 bytes must end as complete and one of 1001 as stopped. The
// three framings matter because only one of them announces a length; for chunked and close the
// excess shows only in the bytes that arrive.
TEST_F(HttpTest, CappedBodyTellsTheLimitFromOneByteOver) {
  struct Case {
    std::size_t size;
    Reply::Framing framing;
    bool over;
  } cases[] = {
      {1000, Reply::Framing::length, false},  {1001, Reply::Framing::length, true},
      {1000, Reply::Framing::chunked, false}, {1001, Reply::Framing::chunked, true},
      {1000, Reply::Framing::close, false},   {1001, Reply::Framing::close, true},
  };
  for (const auto& c : cases) {
    Reply reply = Reply::json(std::string(c.size, 'x'));
    reply.framing = c.framing;
    // The path holds both framing and size, so the six cases have a route each on the one server.
    server.route(
        "GET",
        "/body-" + std::to_string(static_cast<int>(c.framing)) + "-" + std::to_string(c.size),
        reply);
    CappedBody body(1000);
    auto r = client()->send(
        get("https://api.github.com/body-" + std::to_string(static_cast<int>(c.framing)) + "-" +
            std::to_string(c.size)),
        platform::http::capped_sink(body));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(body.over_limit(), c.over) << c.size;
    EXPECT_EQ(r->body_end, c.over ? BodyEnd::stopped : BodyEnd::complete) << c.size;
    // One byte past the cap may be kept, as that byte is what tells a full body from one that is
    // too long.
    EXPECT_LE(body.bytes.size(), 1001u);
  }
}

TEST_F(HttpTest, BrokenBodiesAndDeadPeersAreFailures) {
  Reply early = Reply::json(std::string(5000, 'x'));
  early.close_after = 100;
  server.route("GET", "/early-close", early);
  auto r = client()->send(get("https://api.github.com/early-close"), {});
  // The headers arrived, so the send itself succeeds; the connection closed after 100 of 5000
  // bytes shows only in body_end. Callers have to check both.
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->body_end, BodyEnd::failed);
  EXPECT_FALSE(r->timed_out);

  Reply stalled = Reply::json("late");
  stalled.stall_after_headers = std::chrono::milliseconds(1500);
  server.route("GET", "/stall", stalled);
  platform::http::ClientOptions o;
  // Shorter than the 1500 ms stall, so the client gives up before the server goes on.
  o.request_timeout = std::chrono::milliseconds(400);
  auto s = client(o)->send(get("https://api.github.com/stall"), {});
  // Two outcomes are allowed: an error from send(), or a response whose body failed and which is
  // marked as timed out.
  EXPECT_TRUE(!s || (s->body_end == BodyEnd::failed && s->timed_out));

  // A host the routing does not map is never contacted.
  EXPECT_FALSE(client()->send(get("https://example.org/"), {}));

  // Nothing listens on the mapped port any more.
  platform::http::Routing dead;
  // libcurl's connect-to form: the host and port of the URL, then the address and port to use
  // instead.
  dead.connect_to = {"api.github.com:443:127.0.0.1:1"};
  platform::http::set_routing(dead);
  EXPECT_FALSE(client()->send(get("https://api.github.com/"), {}));
}

TEST_F(HttpTest, ByteRangesAreRequested) {
  server.route("GET", "/file", Reply::json("ok"));
  // The route ignores the range and answers in full; the test is about the header sent, so that
  // reply is good enough.
  ASSERT_TRUE(client()->send(ranged("https://github.com/file", 100, std::nullopt), {}));
  EXPECT_EQ(server.requests().back().header("Range"), "bytes=100-");
  ASSERT_TRUE(client()->send(ranged("https://github.com/file", 5, 9), {}));
  EXPECT_EQ(server.requests().back().header("Range"), "bytes=5-9");
}

TEST_F(HttpTest, TheRangeGoesOnEveryHopAndPiecesFillTheBuffer) {
  const std::string file = test_support::generated_bytes(0, 3 * 65'536 + 123);
  server.route("GET", "/start", Reply::redirect("https://objects.githubusercontent.com/stored"));
  // A function rather than a fixed reply, because the answer depends on the Range header of the
  // request that arrives.
  server.route("GET", "/stored", [&](const test_support::RecordedRequest& request) {
    Reply r = Reply::file(request, file);
    // Far below the 65,536-byte piece size asked for, so the client has to join several reads
    // before it calls the sink.
    r.trickle_bytes = 10'000;  // the network delivers small reads
    r.trickle_pause = std::chrono::milliseconds(1);
    return r;
  });
  platform::http::ClientOptions o;
  o.redirect_policy = [](const platform::Url&, const std::vector<std::string>&) -> Status {
    return {};
  };
  auto request = ranged("https://github.com/start", 5, std::nullopt);
  request.body_piece_bytes = 65'536;
  std::vector<std::size_t> pieces;
  std::string body;
  long seen_status = 0;
  request.on_headers = [&](long status, const platform::http::Headers&) {
    seen_status = status;
    return true;
  };
  auto r = client(o)->send(request, [&](std::string_view piece) {
    pieces.push_back(piece.size());
    return body.append(piece), true;
  });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(seen_status, 206) << "only the final reply's headers are shown";
  EXPECT_EQ(body, file.substr(5));
  // The file has 3 * 65,536 + 123 = 196,731 bytes. From byte 5 on, 196,726 are left: three full
  // pieces and a last one of 118, which is handed over although the buffer is not full.
  EXPECT_EQ(pieces, (std::vector<std::size_t>{65'536, 65'536, 65'536, 118}));
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].header("Range"), "bytes=5-");
  EXPECT_EQ(reqs[1].header("Range"), "bytes=5-");

  // Refused at the headers: no body byte reaches the sink.
  request.on_headers = [](long, const platform::http::Headers&) { return false; };
  // Emptied so that the check below speaks of the second transfer alone.
  body.clear();
  auto refused =
      client(o)->send(request, [&](std::string_view piece) { return body.append(piece), true; });
  ASSERT_TRUE(refused);
  // A false from on_headers is the caller's choice and not an error: send() still returns a
  // response, with the body marked as stopped.
  EXPECT_EQ(refused->body_end, BodyEnd::stopped);
  EXPECT_EQ(body, "");
}

// Expected parts are in normal form: scheme and host in lower case, an empty path as "/", dot
// segments resolved (/x/../y/./z becomes /y/z) and a scheme's default port dropped. So https with
// :443 and http with :80 both read as having no port, while :8443 stays.
TEST(Url, ParsesWhatRedirectChecksNeed) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* user;
    bool password;
    const char* host;
    int port;  // -1: absent
    const char* path;
  } cases[] = {
      {"https://api.github.com/repos/a/b", "https", "", false, "api.github.com", -1, "/repos/a/b"},
      {"HTTPS://GitHub.COM:443/x/../y/./z", "https", "", false, "github.com", -1, "/y/z"},
      {"https://user@github.com/", "https", "user", false, "github.com", -1, "/"},
      {"https://u:p@github.com:8443", "https", "u", true, "github.com", 8443, "/"},
      {"http://github.com:80/a/", "http", "", false, "github.com", -1, "/a/"},
      {"https://127.0.0.1:8080/a?b#c", "https", "", false, "127.0.0.1", 8080, "/a"},
      // Dot segments in their other spellings; names that only start with a dot stay.
      {"https://h/a/%2E%2e/b/%2e", "https", "", false, "h", -1, "/b/"},
      {"https://h/a/.%2E/b/..", "https", "", false, "h", -1, "/"},
      {"https://h/.hidden/v1.2/.../%41", "https", "", false, "h", -1, "/.hidden/v1.2/.../%41"},
      {"https://h//a/", "https", "", false, "h", -1, "//a/"},
  };
  for (const auto& c : cases) {
    auto u = platform::parse_url(c.text);
    ASSERT_TRUE(u) << c.text;
    EXPECT_EQ(u->scheme, c.scheme) << c.text;
    EXPECT_EQ(u->username, c.user) << c.text;
    EXPECT_EQ(u->password.has_value(), c.password) << c.text;
    EXPECT_EQ(u->host, c.host) << c.text;
    EXPECT_EQ(u->port ? *u->port : -1, c.port) << c.text;
    EXPECT_EQ(u->path, c.path) << c.text;
  }
  // Refused are an empty text, a text without a scheme, https without a host, a port above 65535,
  // and ports that are not all digits.
  for (const char* bad : {"", "github.com/x", "https://", "https://h:99999/", "https://h:x/",
                          "https://h:x:/", "ht://1.2.3.4:8hp:/x"})
    EXPECT_FALSE(platform::parse_url(bad)) << bad;

  // "d" replaces the last segment c and drops the query; "/e" replaces the whole path; "//x.org/f"
  // keeps only the scheme; a full URL replaces everything and gains the "/" path.
  auto base = *platform::parse_url("https://github.com/a/b/c?q");
  EXPECT_EQ(platform::resolve_url(base, "d")->text(), "https://github.com/a/b/d");
  EXPECT_EQ(platform::resolve_url(base, "/e")->text(), "https://github.com/e");
  EXPECT_EQ(platform::resolve_url(base, "//x.org/f")->text(), "https://x.org/f");
  EXPECT_EQ(platform::resolve_url(base, "http://y.org")->text(), "http://y.org/");
}

// What text() writes parses back to the same parts: the query and fragment
// of a URL without a host, a user or port whose host is empty, a path that
// would read as a host, a reference's tabs and newlines, and spaces and
// controls.
TEST(Url, WritesOutWhatParsesBackToItself) {
  struct Case {
    const char* base;
    const char* reference;  // nullptr: the base alone
    const char* text;
    const char* path;
    const char* query;  // nullptr: absent
  } cases[] = {
      {"thtp:///x?q", nullptr, "thtp:/x?q", "/x", "q"},
      {"thtp:/a0tp63.0", "../z?w", "thtp:/z?w", "/z", "w"},
      {"mailto:a@b.c?subject=hi#top", nullptr, "mailto:a@b.c?subject=hi#top", "a@b.c",
       "subject=hi"},
      {"thtp://user@/x", nullptr, "thtp://user@/x", "/x", nullptr},
      {"thtp://:99/x", nullptr, "thtp://:99/x", "/x", nullptr},
      {"thtp:///..//x", nullptr, "thtp:/.//x", "//x", nullptr},
      {"thtp:/.//x/./y", nullptr, "thtp:/.//x/y", "//x/y", nullptr},
      {"https://h/a", "#b\tc\n", "https://h/a#bc", "/a", nullptr},
      // Spaces and controls are written escaped, so none can end up last and be trimmed.
      {"https://h/a #f", "", "https://h/a%20", "/a%20", nullptr},
      {"https://h/?q\x05#f", "", "https://h/?q%05", "/", "q%05"},
      {"thtp:a\x7f#f", "", "thtp:a%7F", "a%7F", nullptr},
  };
  // Compares part by part rather than by text, so two URLs that differ but are written alike do
  // not pass as the same.
  const auto same = [](const platform::Url& a, const platform::Url& b) {
    return a.scheme == b.scheme && a.username == b.username && a.password == b.password &&
           a.host == b.host && a.port == b.port && a.path == b.path && a.query == b.query &&
           a.fragment == b.fragment;
  };
  for (const auto& c : cases) {
    auto url = platform::parse_url(c.base);
    ASSERT_TRUE(url) << c.base;
    if (c.reference) url = platform::resolve_url(*url, c.reference);
    ASSERT_TRUE(url) << c.base;
    EXPECT_EQ(url->text(), c.text) << c.base;
    EXPECT_EQ(url->path, c.path) << c.base;
    // Kept as an optional because an absent query and an empty one are different values.
    EXPECT_EQ(url->query, c.query ? std::optional<std::string>(c.query) : std::nullopt) << c.base;
    const auto again = platform::parse_url(url->text());
    ASSERT_TRUE(again) << c.base;
    EXPECT_TRUE(same(*again, *url)) << c.base << " came back as " << again->text();
  }
}

}  // namespace

// The quick reading of the usual spelling must agree with the full parse on
// every spelling that could tell them apart.
TEST(Url, PlainHttpsCheckAgreesWithTheParse) {
  // The refusals are near misses: the wanted name as the front of a longer host or in the path,
  // user parts, other ports. In the evil.org\@github.com case the backslash ends the host as a
  // slash would, so the host is evil.org. An escaped letter (%75 is u) does not count as the host
  // either.
  const struct {
    const char* text;
    bool on_hosts;
  } cases[] = {
      {"https://github.com/a/b", true},
      {"https://GitHub.COM/a", true},
      {"https:github.com/a", true},
      {"https:\\\\github.com\\a", true},
      {"https:///github.com", true},
      {"https://github.com", true},
      {"https://github.com?x#y", true},
      {"https://github.com:443/a", true},
      {"  https://github.com/a\t", true},
      {"https://git\nhub.com/a", true},
      {"HTTPS://github.com/a", true},
      {"https://github.com.evil.org/a", false},
      {"https://evil.org/github.com", false},
      {"https://evil.org\\@github.com/", false},
      {"https://user@github.com/a", false},
      {"https://:p@github.com/a", false},
      {"https://github.com:8443/a", false},
      {"https://github.com:x/a", false},
      {"http://github.com/a", false},
      {"https://", false},
      {"https:/", false},
      {"https:", false},
      {"https://gith%75b.com/", false},
  };
  for (const auto& c : cases) {
    // The wanted host is second in the list, so a check that stops at the first entry would fail.
    EXPECT_EQ(platform::is_plain_https_url_on(c.text, {"example.org", "github.com"}), c.on_hosts)
        << c.text;
    const auto url = platform::parse_url(c.text);
    // Spells out "plain" in terms of the full parse. The default port is dropped by then, so :443
    // passes here and :8443 does not; a text that does not parse gives false.
    const bool by_parse = url && url->scheme == "https" && url->username.empty() &&
                          !url->password && !url->port && url->host == "github.com";
    EXPECT_EQ(by_parse, c.on_hosts) << c.text;
  }
}

// A space becomes "+", and the characters * . _ - stay as they are, while ~ is escaped. é is
// escaped byte by byte as its UTF-8 form, C3 A9. An empty value still gets its "=", and an empty
// list gives an empty text.
TEST(Url, FormEncodingKeepsOrderAndEscapesBytes) {
  EXPECT_EQ(platform::form_urlencoded({{"kind", "interest"}, {"period", "7d"}}),
            "kind=interest&period=7d");
  EXPECT_EQ(platform::form_urlencoded({{"q", "a b&c=d/é~"}, {"x*._-", ""}}),
            "q=a+b%26c%3Dd%2F%C3%A9%7E&x*._-=");
  EXPECT_EQ(platform::form_urlencoded({}), "");
}
