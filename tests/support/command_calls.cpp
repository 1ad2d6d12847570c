/*
 * Sends one command through the dispatcher and turns its callback reply into a string, blocking
 * until the reply comes or the wait runs out. Failures also come back as text, marked by a leading
 * "!".
 */
#include "support/command_calls.hpp"

#include <chrono>
#include <future>
#include <memory>

#include "commands/dispatch_command.hpp"
#include "json/reader.hpp"
#include "support/hang_guard.hpp"

namespace test_support {

std::string call_command(commands::Application& application, const std::string& command,
                         std::string_view arguments) {
  auto parsed = json::parse(arguments);
  if (!parsed) return "!unparsable arguments";
  // Shared with the callback because a reply may come after this function gave up waiting and
  // returned; the promise must still exist then.
  auto promise = std::make_shared<std::promise<Result<runtime::ReplyText>>>();
  auto future = promise->get_future();
  const bool known = commands::dispatch_command(
      application, {command, *parsed},
      [promise](Result<runtime::ReplyText> reply) { promise->set_value(std::move(reply)); });
  if (!known) return "!unknown command";
  if (future.wait_for(HANG_GUARD) != std::future_status::ready) return "!no answer";
  auto reply = future.get();
  return reply ? reply->str() : "!" + reply.error();
}

}  // namespace test_support
