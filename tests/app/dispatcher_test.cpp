// The command layer as the page's requests reach it: argument kinds, the
// first failing parameter, reply writing, the dispatcher's name matching and
// asynchronous answers, the page permissions and the window hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "app/page_request.hpp"
#include "app/window_hooks.hpp"
#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/dispatch_command.hpp"
#include "json/reader.hpp"

namespace {

// Built on first use and kept until the process ends, so the tests that call it share one
// application.
commands::Application& test_app() {
  static commands::Application application({});
  return application;
}

// The parse result is dereferenced unchecked, so the text must be valid JSON. Arguments that are
// not JSON are tested by giving run() an empty optional instead.
json::Value args(std::string_view text) {
  return *json::parse(text);
}

// A reply's text, or its failure.
Result<std::string> text_of(const Result<runtime::ReplyText>& reply) {
  if (!reply) return fail(reply.error());
  return reply->str();
}

// Calls the definition directly, without a lookup by name, so a command tested this way need not
// be registered. An empty `a` stands for arguments that could not be read as JSON.
Result<std::string> run(const commands::CommandDefinition& def,
                        const std::optional<json::Value>& a) {
  commands::CallContext ctx{def.name, a, test_app()};
  return text_of(def.run(ctx));
}

struct KindCase {
  std::string_view arguments;
  std::string_view expected;  // reply JSON, or "!" + failure text
};

// The ASSERT macros return from this helper alone: a failed one skips the remaining cases in the
// list, but the calling test goes on with its next statement. The trace names the arguments of the
// case that failed.
void check_cases(const commands::CommandDefinition& def, std::initializer_list<KindCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arguments));
    auto r = run(def, args(c.arguments));
    // No JSON text begins with "!", so the mark cannot be confused with an expected reply.
    if (c.expected.starts_with('!')) {
      // The streamed value is evaluated only when the assertion fails, which is just when r holds
      // a reply to show. The ASSERT_TRUE below uses r.error() in the same way.
      ASSERT_FALSE(r) << *r;
      EXPECT_EQ(r.error(), c.expected.substr(1));
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.expected);
    }
  }
}

TEST(ArgumentKinds, UnsignedIntegerTakesOnlyWholeNumbersInRange) {
  auto def = commands::sync_command("rank_wishlist", commands::params(commands::u64("rank")),
                                    [](std::uint64_t rank) { return rank; });
  // 18446744073709551615 is the largest u64. One more no longer fits an integer and is reported as
  // a floating point number, rounded to the shortest digits of that double. 1.0 and 1e2 are whole
  // in value but written as floating point, so they are refused too. -1 is an integer of the wrong
  // range, hence "invalid value" where the others say "invalid type". A null argument and a
  // missing key fail with different texts.
  check_cases(
      def,
      {
          {R"({"rank":0})", "0"},
          {R"({"rank":18446744073709551615})", "18446744073709551615"},
          {R"({"rank":18446744073709551616})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid type: floating point "
           "`18446744073709552000.0`, expected u64"},
          {R"({"rank":1.0})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid type: floating point "
           "`1.0`, expected u64"},
          {R"({"rank":1e2})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid type: floating point "
           "`100.0`, expected u64"},
          {R"({"rank":2.5})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid type: floating point "
           "`2.5`, expected u64"},
          {R"({"rank":-1})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid value: integer `-1`, "
           "expected u64"},
          {R"({"rank":"3"})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid type: string \"3\", "
           "expected u64"},
          {R"({"rank":null})",
           "!invalid argument `rank` of command `rank_wishlist`: invalid type: null, expected u64"},
          {R"({})", "!invalid argument `rank` of command `rank_wishlist`: missing key"},
      });
}

TEST(ArgumentKinds, BoolsTextsListsAndJsonValues) {
  auto flag = commands::sync_command("flag", commands::params(commands::boolean("reset")),
                                     [](bool b) { return b; });
  // No conversion from the text "true" takes place, and keys are matched with their case, so
  // "Reset" leaves `reset` missing.
  check_cases(
      flag,
      {
          {R"({"reset":true})", "true"},
          {R"({"reset":false})", "false"},
          {R"({"reset":"true"})",
           "!invalid argument `reset` of command `flag`: invalid type: string \"true\", expected a "
           "boolean"},
          {R"({"reset":null})",
           "!invalid argument `reset` of command `flag`: invalid type: null, expected a boolean"},
          {R"({"Reset":true})", "!invalid argument `reset` of command `flag`: missing key"},
      });

  // The body returns the number of ids, so the reply shows that an empty list is accepted and
  // counts as 0. One element of the wrong kind refuses the whole list, and the failure describes
  // that element under the parameter's name.
  auto list =
      commands::sync_command("bulk_library_edit", commands::params(commands::text_list("ids")),
                             [](const std::vector<std::string>& ids) { return ids.size(); });
  check_cases(list, {
                        {R"({"ids":[]})", "0"},
                        {R"({"ids":["a","b"]})", "2"},
                        {R"({"ids":["a",1]})",
                         "!invalid argument `ids` of command `bulk_library_edit`: invalid type: "
                         "integer `1`, expected a string"},
                        {R"({"ids":null})",
                         "!invalid argument `ids` of command `bulk_library_edit`: invalid type: "
                         "null, expected a sequence"},
                    });

  // Null is a value of its own for this kind, so only the missing key fails. The members come back
  // as "b" before "a", which shows that the written order is kept and not sorted.
  auto value = commands::sync_command("hub_request", commands::params(commands::json_value("data")),
                                      [](json::Value v) { return v; });
  check_cases(value,
              {
                  {R"({"data":null})", "null"},
                  {R"({"data":{"b":1,"a":[true]}})", R"({"b":1,"a":[true]})"},
                  {R"({})", "!invalid argument `data` of command `hub_request`: missing key"},
              });

  // The outer spaces must come back in the reply: reading a text argument does not trim it.
  auto text = commands::sync_command("launch_game", commands::params(commands::text("gameId")),
                                     [](const std::string& id) { return id; });
  check_cases(text, {
                        {R"({"gameId":" spaced "})", R"(" spaced ")"},
                        {R"({"gameid":"x"})",
                         "!invalid argument `gameId` of command `launch_game`: missing key"},
                        {R"({"gameId":7})",
                         "!invalid argument `gameId` of command `launch_game`: invalid type: "
                         "integer `7`, expected a string"},
                    });
}

TEST(ArgumentKinds, OptionalMeansMissingOrNull) {
  auto def = commands::sync_command(
      "notification_action",
      commands::params(commands::opt_text("id"), commands::opt_bool("enabled")),
      [](std::optional<std::string> id, std::optional<bool> enabled) {
        // Each conditional tests whether the optional holds a value, not what the value is, so an
        // `enabled` of false is written as false and only an absent one as null.
        return json::Value::array({id ? json::Value(*id) : json::Value(),
                                   enabled ? json::Value(*enabled) : json::Value()});
      });
  // A missing key and an explicit null give the same reply, but a value of the wrong kind is still
  // refused: optional does not mean that a bad value is dropped.
  check_cases(def, {
                       {R"({})", "[null,null]"},
                       {R"({"id":null,"enabled":null})", "[null,null]"},
                       {R"({"id":"n-1","enabled":false})", R"(["n-1",false])"},
                       {R"({"enabled":"false"})",
                        "!invalid argument `enabled` of command `notification_action`: invalid "
                        "type: string \"false\", expected a boolean"},
                   });
}

TEST(ArgumentKinds, TheFirstFailingParameterWinsAndTheBodyNeverRuns) {
  int calls = 0;
  auto def = commands::sync_command(
      "save_launch_options",
      commands::params(commands::text("gameId"), commands::text("arguments"),
                       commands::text("version")),
      [&calls](const std::string&, const std::string&, const std::string&) { ++calls; });
  // In the first case both `arguments` and `version` are of the wrong kind, and the failure names
  // the one declared first. In the second `version` is also wrong and is the only key given, yet
  // the missing `gameId` is reported, so the order is that of the parameters and not of the JSON.
  // An array is not matched to the parameters by position.
  check_cases(def, {
                       {R"({"gameId":"a","arguments":1,"version":2})",
                        "!invalid argument `arguments` of command `save_launch_options`: invalid "
                        "type: integer `1`, expected a string"},
                       {R"({"version":2})",
                        "!invalid argument `gameId` of command `save_launch_options`: missing key"},
                       {R"([1,2,3])",
                        "!invalid argument `gameId` of command `save_launch_options`: the "
                        "arguments are not a JSON object"},
                   });
  EXPECT_EQ(calls, 0);
  auto raw = run(def, std::nullopt);
  ASSERT_FALSE(raw);
  EXPECT_EQ(
      raw.error(),
      "invalid argument `gameId` of command `save_launch_options`: the arguments are not JSON");
  EXPECT_EQ(calls, 0);
  // Empty texts are valid and the unknown key "extra" is ignored. This call also proves that the
  // counter works, without which the zeros checked above would mean little.
  ASSERT_TRUE(run(def, args(R"({"gameId":"a","arguments":"","version":"","extra":1})")));
  EXPECT_EQ(calls, 1);
}

// Every command, one without keyed arguments too, runs only on an object:
// other JSON or bytes that are not JSON are refused before any parameter
// (states included) is taken, naming the first key, or "args".
TEST(ArgumentKinds, ArgumentsThatAreNoObjectAreRefusedForEveryCommand) {
  int calls = 0;
  // A state has no key in the arguments, so this command has none to name and its failures say
  // `args`. No state "updates" is registered here, which makes the order of the checks visible:
  // the failure must be about the arguments, not about the state.
  auto keyless =
      commands::sync_command("clear_downloads", commands::params(commands::state<int>("updates")),
                             [&calls](std::shared_ptr<int>) { ++calls; });
  // The state is declared first, but the failure must name `gameId`, the first parameter that has
  // a key.
  auto keyed = commands::sync_command(
      "check_game_progress",
      commands::params(commands::state<int>("updates"), commands::text("gameId")),
      [&calls](std::shared_ptr<int>, const std::string&) { ++calls; });
  // One sample of each JSON kind other than an object.
  for (const char* text : {"[1,2]", "null", "\"garbage\"", "7", "true"}) {
    EXPECT_EQ(run(keyless, args(text)).error(),
              "invalid argument `args` of command `clear_downloads`: the arguments are not a JSON "
              "object")
        << text;
    EXPECT_EQ(run(keyed, args(text)).error(),
              "invalid argument `gameId` of command `check_game_progress`: the arguments are not "
              "a JSON object")
        << text;
  }
  EXPECT_EQ(run(keyless, std::nullopt).error(),
            "invalid argument `args` of command `clear_downloads`: the arguments are not JSON");
  EXPECT_EQ(run(keyed, std::nullopt).error(),
            "invalid argument `gameId` of command `check_game_progress`: the arguments are not "
            "JSON");
  EXPECT_EQ(calls, 0);
  // An object goes on to the parameters.
  EXPECT_EQ(run(keyless, args("{}")).error(),
            "State `updates` is not available to command `clear_downloads`.");
}

TEST(ArgumentKinds, StatesThatAreNotRegisteredRefuseTheCall) {
  // The body dereferences the pointer without a check, so it relies on the call being refused
  // before it runs when the state is absent.
  auto def = commands::sync_command("launcher_update_status",
                                    commands::params(commands::state<int>("updates")),
                                    [](std::shared_ptr<int> v) { return *v; });
  auto r = run(def, args("{}"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "State `updates` is not available to command `launcher_update_status`.");
}

struct Pair {
  std::string name;
  std::optional<std::uint32_t> count;
};

// Records at every depth an argument can hold them.
struct Shelf {
  Pair first;
  std::map<std::string, Pair> by_name;
  std::vector<Pair> list;
};

}  // namespace

// The unnamed namespace is closed for these two specialisations, because a template can be
// specialised only in a namespace that encloses it. They must also come before the first use of
// the records they describe.
template <>
struct json::Record<Pair> {
  static constexpr std::string_view name = "Pair";
  // The order of the fields matters: it is the order in which a reply writes them, and the order
  // in which an array fills them.
  static constexpr auto fields =
      std::make_tuple(json::required("name", &Pair::name), json::defaulted("count", &Pair::count));
};

template <>
struct json::Record<Shelf> {
  static constexpr std::string_view name = "Shelf";
  // All three fields may be missing, so {} reads as a Shelf whose `first` is a default Pair with
  // an empty name. The required "name" of Pair is asked for only when an object for the pair is
  // really there.
  static constexpr auto fields = std::make_tuple(json::defaulted("first", &Shelf::first),
                                                 json::defaulted("byName", &Shelf::by_name),
                                                 json::defaulted("list", &Shelf::list));
};

namespace {

TEST(Replies, BodyResultsAreWrittenAsCompactJson) {
  // These commands can share the name "f" because they are run directly and not added to the
  // registry, where a repeated name stops the process.
  auto failing = commands::sync_command("f", commands::params(),
                                        []() -> Status { return fail("Library busy."); });
  // The return type has to be written out, since none can be deduced from `{}`. A successful
  // Status carries no value and is answered with null, as is the empty optional below.
  auto ok = commands::sync_command("f", commands::params(), []() -> Status { return {}; });
  auto none = commands::sync_command("f", commands::params(),
                                     []() { return std::optional<std::string>(); });
  auto record = commands::sync_command("f", commands::params(), []() -> Result<Pair> {
    return Pair{"a", 3};
  });
  // JsonText goes into the reply as it stands. A plain string with the same characters would come
  // out quoted and escaped.
  auto written = commands::sync_command("f", commands::params(),
                                        []() { return commands::JsonText{"{\"k\":1}"}; });
  // The byte 0xff occurs nowhere in valid UTF-8, so the body succeeds and it is the writing of its
  // reply that must fail.
  auto bad_text =
      commands::sync_command("f", commands::params(), []() { return std::string("\xff"); });
  EXPECT_EQ(run(failing, args("{}")).error(), "Library busy.");
  EXPECT_EQ(*run(ok, args("{}")), "null");
  EXPECT_EQ(*run(none, args("{}")), "null");
  EXPECT_EQ(*run(record, args("{}")), R"({"name":"a","count":3})");
  EXPECT_EQ(*run(written, args("{}")), R"({"k":1})");
  EXPECT_EQ(run(bad_text, args("{}")).error(), "path contains invalid UTF-8 characters");
}

TEST(Replies, RecordArgumentsUseTheRecordReader) {
  auto def = commands::sync_command("set_game_preferences",
                                    commands::params(commands::record<Pair>("value")),
                                    [](Pair p) { return p.name; });
  // A record may also come as an array, its values taken in field order: "y" becomes the name and
  // 1 the count. The body returns the name alone, so the reply is "y".
  check_cases(def, {
                       {R"({"value":{"name":"x"}})", R"("x")"},
                       {R"({"value":["y",1]})", R"("y")"},
                       {R"({"value":null})",
                        "!invalid argument `value` of command `set_game_preferences`: invalid "
                        "type: null, expected struct Pair"},
                   });
}

// The commands the dispatcher tests below call.
std::atomic<int> async_runs{0};
void register_dispatch_test_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command("dispatch_test_echo",
                                                          commands::params(commands::text("word")),
                                                          [](const std::string& w) { return w; }));
  registry.add<commands::Commands>(commands::async_command(
      "dispatch_test_async", commands::params(commands::text("word")),
      [](const std::string& w) -> Result<std::string> {
        // Counts the bodies entered, before any work is started, so that a test can tell a refused
        // call from one that ran. The counter is atomic because two calls may be under way at
        // once.
        ++async_runs;
        // The work holds its own copy of the word and so does not depend on the parameter, which
        // is only a reference.
        return commands::run_blocking<std::string>([w] { return Result<std::string>(w + "!"); },
                                                   "The test work was interrupted.");
      }));
  registry.add<commands::Commands>(commands::async_command(
      "dispatch_test_interrupted", commands::params(), []() -> Result<std::string> {
        // The exception's own text "x" must not reach the page: when the work throws, the answer
        // is the text given here as the last argument.
        return commands::run_blocking<std::string>(
            []() -> Result<std::string> { throw std::runtime_error("x"); },
            "The community connection was interrupted.");
      }));
  // Returns the record it was given, so the reply shows what the reader made of the arguments,
  // defaults included.
  registry.add<commands::Commands>(commands::sync_command(
      "dispatch_test_shelf", commands::params(commands::record<Shelf>("value")),
      [](Shelf shelf) { return shelf; }));
  registry.add<commands::Commands>(
      commands::sync_command("dispatch_test_value", commands::params(commands::json_value("data")),
                             [](json::Value v) { return v; }));
}

// Registers them from the suite's set-up, once: a command's name given twice stops the
// process, and the suite runs again when the tests are repeated.
class Dispatcher : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A local static is initialised once per process, however often the suite is set up. The comma
    // expression is there because the function returns nothing, and `registered` needs a value.
    static const bool registered =
        (register_dispatch_test_commands(runtime::Registry::process()), true);
    (void)registered;
  }
};

// Sends a request down the same path as the page's and waits for its answer. The callback refers
// to a promise on this stack, which get() keeps alive until the answer is set. A request that is
// never answered would hang the test here rather than fail it.
Result<std::string> call(std::string name, std::optional<json::Value> a) {
  std::promise<Result<std::string>> answer;
  auto future = answer.get_future();
  app::handle_page_request(
      test_app(), {}, platform::PageRequest{std::move(name), std::move(a)},
      [&answer](Result<runtime::ReplyText> r) { answer.set_value(text_of(r)); });
  return future.get();
}

TEST_F(Dispatcher, MatchesWholeNamesExactly) {
  EXPECT_EQ(*call("dispatch_test_echo", args(R"({"word":"hi"})")), R"("hi")");
  // Each name misses the registered one in a single way: a capital, a trailing space, dashes for
  // underscores, or only the beginning of the name.
  for (std::string name :
       {"Dispatch_test_echo", "dispatch_test_echo ", "dispatch-test-echo", "dispatch_test"}) {
    SCOPED_TRACE(name);
    bool answered = false;
    // For an unknown name dispatch_command returns false and leaves the callback alone, so
    // answering is left to its caller. The same name sent through call() does get an answer, the
    // "not found" failure.
    EXPECT_FALSE(commands::dispatch_command(test_app(), {name, args("{}")},
                                            [&](Result<runtime::ReplyText>) { answered = true; }));
    EXPECT_FALSE(answered);
    EXPECT_EQ(call(name, args("{}")).error(), "Command " + name + " not found");
  }
}

// The hosts hand over the page's object with every member it wrote; a key
// written twice keeps its later member wherever it stands, before any
// argument or record is read from it.
TEST_F(Dispatcher, RepeatedKeysKeepTheirLaterMemberAtEveryDepth) {
  struct Case {
    std::string_view command, arguments, reply;
  };
  // A later member replaces the earlier one whole and is not merged with it: after
  // {"first":{"name":"a"}} a second "value" of {} leaves the name empty. Inside one object only
  // the repeated key changes, so name "a", count 1, name "b" gives "b" with count 1. The last case
  // shows where the survivor stands: "b" is written before and after "a", and its later value
  // appears in the first place.
  for (
      const Case& c : std::initializer_list<Case>{
          {"dispatch_test_echo", R"({"word":"BAD ID","word":"zelda64"})", R"("zelda64")"},
          {"dispatch_test_shelf", R"({"value":{"first":{"name":"a"}},"value":{}})",
           R"({"first":{"name":"","count":null},"byName":{},"list":[]})"},
          {"dispatch_test_shelf", R"({"value":{"first":{"name":"a","count":1,"name":"b"}}})",
           R"({"first":{"name":"b","count":1},"byName":{},"list":[]})"},
          {"dispatch_test_shelf", R"({"value":{"first":{"name":"a"},"first":{"name":"b"}}})",
           R"({"first":{"name":"b","count":null},"byName":{},"list":[]})"},
          {"dispatch_test_shelf",
           R"({"value":{"byName":{"x":{"name":"a","name":"b"},"y":{"name":"c"},"x":{"name":"d","count":2,"count":3}}}})",
           R"({"first":{"name":"","count":null},"byName":{"x":{"name":"d","count":3},"y":{"name":"c","count":null}},"list":[]})"},
          {"dispatch_test_shelf", R"({"value":{"list":[{"name":"a"},{"name":"b","name":"c"}]}})",
           R"({"first":{"name":"","count":null},"byName":{},"list":[{"name":"a","count":null},{"name":"c","count":null}]})"},
          {"dispatch_test_value", R"({"data":[{"b":1,"a":2,"b":{"c":1,"c":[{"d":1,"d":2}]}}]})",
           R"([{"b":{"c":[{"d":2}]},"a":2}])"},
      }) {
    SCOPED_TRACE(std::string(c.arguments));
    auto reply = call(std::string(c.command), args(c.arguments));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, c.reply);
  }
  // Read from text, as every file is, a repeated record key is still refused.
  EXPECT_EQ(json::read_text<Shelf>(R"({"list":[{"name":"a","name":"b"}]})").error(),
            "duplicate field `name` at line 1 column 27");
}

TEST_F(Dispatcher, AsynchronousCommandsAnswerFromTheirTask) {
  EXPECT_EQ(*call("dispatch_test_async", args(R"({"word":"go"})")), R"("go!")");
  // Stored rather than assumed to be 1, because the counter is not reset when the tests are
  // repeated in one process. The missing argument must be refused without the body being entered,
  // so the count stays the same.
  const int before = async_runs.load();
  EXPECT_EQ(call("dispatch_test_async", args("{}")).error(),
            "invalid argument `word` of command `dispatch_test_async`: missing key");
  EXPECT_EQ(async_runs.load(), before);
  EXPECT_EQ(call("dispatch_test_interrupted", args("{}")).error(),
            "The community connection was interrupted.");
  // Two at once both answer.
  auto a = std::async(std::launch::async,
                      [] { return call("dispatch_test_async", args(R"({"word":"a"})")); });
  // Both calls are started on threads of their own before either is waited for, so they can
  // overlap. The different words show that each answer goes back to its own request.
  auto b = std::async(std::launch::async,
                      [] { return call("dispatch_test_async", args(R"({"word":"b"})")); });
  EXPECT_EQ(*a.get(), R"("a!")");
  EXPECT_EQ(*b.get(), R"("b!")");
}

TEST(PagePermissions, BuiltInCommandsNeedAGrant) {
  auto ctx = config::build_application_context(assets::AssetTable{});
  // The application receives the address of ctx, so ctx is declared first and outlives it. The
  // other three pointers stay null.
  commands::Application with_context({nullptr, nullptr, nullptr, &ctx});
  // Does what call() does, but with the application that has a context and with a caller the test
  // can choose. The default caller is the one that the first checks below use.
  auto page = [&](std::string name, std::string_view a, app::PageCaller caller = {}) {
    std::promise<Result<std::string>> answer;
    auto future = answer.get_future();
    app::handle_page_request(with_context, caller, {std::move(name), args(a)},
                             [&](Result<runtime::ReplyText> r) { answer.set_value(text_of(r)); });
    return future.get();
  };
  // The reply is a JSON string, so its quotation marks are part of the expected text.
  EXPECT_EQ(*page("plugin:window|title", "{}"),
            "\"Dorvo Testers \u00b7 Games, creators & good company.\"");
  // Reading the title is granted and setting it is not, so a grant covers a single command and not
  // all those of the same plugin.
  EXPECT_EQ(page("plugin:window|set_title", "{}").error(),
            "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(page("plugin:dialog|open", "{}").error(),
            "Command plugin:dialog|open not allowed by ACL");
  EXPECT_EQ(page("plugin:updater|check", "{}").error(),
            "Command plugin:updater|check not allowed by ACL");
  // The command that the default caller was allowed above is refused for this caller and for the
  // next one, so a grant depends on who calls as well as on the name.
  EXPECT_EQ(page("plugin:window|title", "{}", {"other", true}).error(),
            "Command plugin:window|title not allowed by ACL");
  EXPECT_EQ(page("plugin:window|title", "{}", {"main", false}).error(),
            "Command plugin:window|title not allowed by ACL");
  // This failure names the address and not the ACL: the command itself is granted, and its
  // argument is then checked separately.
  EXPECT_EQ(page("plugin:opener|open_url", R"({"url":"mailto:a@b.c"})").error(),
            "Not allowed to open url mailto:a@b.c");
  // Pins the size of the whole table, so adding or removing a grant fails here until the number is
  // changed with it.
  EXPECT_EQ(ctx.authority.grants.size(), 93u);
}

TEST(WindowHooks, ClosingWithoutAWindowFails) {
  // The shared test application has no launcher window. The hook called directly and the command
  // sent as a page request must fail with the same text, so the command passes the hook's failure
  // on unchanged.
  EXPECT_EQ(app::close_launcher_window(test_app()).error(), "Launcher window unavailable.");
  EXPECT_EQ(call("close_launcher_window", args("{}")).error(), "Launcher window unavailable.");
}

}  // namespace
