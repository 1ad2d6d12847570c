/*
 * Builds the refusal texts of command parameters and finds keyed arguments. refuse_arguments has
 * to pass before a caller dereferences the optional arguments and hands them to find_argument.
 */
#include "commands/command_args.hpp"

namespace commands {

std::string invalid_argument_text(std::string_view key, std::string_view command,
                                  std::string_view reason) {
  std::string out = "invalid argument `";
  out.append(key).append("` of command `").append(command).append("`: ").append(reason);
  return out;
}

std::string missing_state_text(std::string_view state, std::string_view command) {
  std::string out = "State `";
  out.append(state).append("` is not available to command `").append(command).append("`.");
  return out;
}

// The missing value is tested first because the object test dereferences it.
std::optional<std::string> refuse_arguments(const CallContext& ctx, std::string_view key) {
  if (!ctx.args) return invalid_argument_text(key, ctx.command, "the arguments are not JSON");
  if (!ctx.args->is_object())
    return invalid_argument_text(key, ctx.command, "the arguments are not a JSON object");
  return std::nullopt;
}

namespace detail {

// A key holding JSON null gives a non-null pointer, which lets Optional tell null from a value and
// Required tell it from a missing key.
const json::Value* find_argument(const json::Value& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end()) return nullptr;
  return &*it;
}

}  // namespace detail
}  // namespace commands
