#pragma once
// The page's commands: how a command is declared, and the table the
// dispatcher looks names up in.
//
// How to add a command (from the file that holds its body, no central list):
//
//   #include "commands/command_registry.hpp"
//
//   namespace {
//   Result<std::uint64_t> launch_game(const commands::SharedCore& store, const std::string&
//   game_id);
//   }  // namespace
//
//   void register_launch_commands(runtime::Registry& registry) {  // <folder>/registration.hpp
//     registry.add<commands::Commands>(commands::sync_command(
//         "launch_game", commands::params(commands::store, commands::text("gameId")),
//         &launch_game));
//   }
//
// - `commands::sync_command` runs the body on the thread that delivered the call
//   and answers when it returns; `commands::async_command` runs it as a task on
//   the shared task runtime (for bodies that wait for a dialog, the network
//   or long disk work; move that work to `commands::run_blocking`, see
//   app/command_tasks.hpp).
// - `commands::params(...)` lists the parameters in the order of the command's
//   table row: states first, then the keyed arguments. The body takes them in
//   the same order. The first parameter that fails refuses the call and the
//   body is not run.
// - States: `commands::application` (Application&), `commands::store`
//   (commands::SharedCore, the shared runtime::Store<runtime::Core>; include
//   app/core_state.hpp), or `commands::state<T>("name")` for any other managed
//   state (std::shared_ptr<T>), e.g. `updates`.
// - Argument kinds (key looked up exactly, case-sensitive):
//     commands::text("k")          std::string          a JSON string
//     commands::opt_text("k")      std::optional<std::string>   missing or null = none
//     commands::boolean("k")       bool                 true/false only (never "true")
//     commands::opt_bool("k")      std::optional<bool>
//     commands::u64("k")           std::uint64_t        a whole number 0..2^64-1 written
//                                                  without fraction or exponent
//     commands::text_list("k")     std::vector<std::string>
//     commands::json_value("k")    json::Value          anything, null included; missing fails
//     commands::record<T>("k")     T                    a json::Record, object or array form
//     commands::opt_record<T>("k") std::optional<T>     missing or null = none
// - The body returns a value, Result<value>, Status or nothing. Values are
//   written as compact JSON: bool, integers, text, std::optional (null when
//   none), json::Value as it is, commands::JsonText as already written, and any
//   json::Record through its writer. A failure text rejects the call as it is.
// - The file's register function is called by its folder's register_<folder>,
//   which app/registration.cpp calls as the program starts.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/application.hpp"
#include "commands/command_args.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"
#include "runtime/registry.hpp"
#include "runtime/reply_text.hpp"
#include "runtime/result.hpp"

namespace commands {

enum class CommandMode { sync, async };

// A reply value already written as compact JSON (large replies such as the
// state document write themselves outside any lock).
struct JsonText {
  runtime::ReplyText text;
};

struct CommandDefinition {
  std::string name;
  CommandMode mode = CommandMode::sync;
  // Takes the parameters, runs the body and writes the reply.
  std::function<Result<runtime::ReplyText>(const CallContext&)> run;
};

// The kind of runtime::Registry's list of every command.
struct Commands {
  using Entry = CommandDefinition;
  // A name given twice is a programming fault: the process stops.
  static void admit(const std::vector<CommandDefinition>& commands, const CommandDefinition& added);
};

// The process registry's command of exactly this name, or none.
const CommandDefinition* find_command(std::string_view name);

// ---------------------------------------------------------------- replies

namespace detail {

template <class T>
Result<runtime::ReplyText> write_reply_value(T&& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, JsonText>) {
    return std::move(value.text);
  } else if constexpr (std::is_same_v<V, json::Value>) {
    return json::write(value, json::Form::compact);
  } else {
    return json::write(json::to_value(value), json::Form::compact);
  }
}

template <class R>
Result<runtime::ReplyText> to_reply(R&& result) {
  using V = std::remove_cvref_t<R>;
  if constexpr (IsResult<V>::value) {
    // Checked by hand rather than with TRY: TRY's copy of a Result of a
    // number trips g++ 12's -Wmaybe-uninitialized here.
    if (!result) return fail(std::move(result.error()));
    if constexpr (std::is_void_v<typename V::value_type>) {
      return runtime::ReplyText("null");
    } else {
      return write_reply_value(std::move(*result));
    }
  } else {
    return write_reply_value(std::forward<R>(result));
  }
}

template <std::size_t I, class Params, class Call, class... Taken>
Result<runtime::ReplyText> take_and_call(const CallContext& ctx, const Params& params, Call& call,
                                         Taken&&... taken) {
  if constexpr (I == std::tuple_size_v<Params>) {
    return call(std::forward<Taken>(taken)...);
  } else {
    auto value = TRY(std::get<I>(params).take(ctx));
    return take_and_call<I + 1>(ctx, params, call, std::forward<Taken>(taken)..., std::move(value));
  }
}

// The key of the command's first keyed argument, which a refusal of its
// whole arguments names; "args" for a command that takes none.
template <class... Ps>
std::string_view first_key(const std::tuple<Ps...>& params) {
  std::string_view key;
  std::apply(
      [&key](const auto&... p) {
        [[maybe_unused]] const auto take = [&key](const auto& param) {
          if constexpr (requires { param.key; })
            if (key.empty()) key = param.key;
        };
        (take(p), ...);
      },
      params);
  return key.empty() ? std::string_view("args") : key;
}

template <class Body, class... Ps>
CommandDefinition make_command(CommandMode mode, std::string name, std::tuple<Ps...> params,
                               Body body) {
  CommandDefinition def;
  def.name = std::move(name);
  def.mode = mode;
  const std::string_view key = first_key(params);
  def.run = [params = std::move(params), body = std::move(body), key](const CallContext& ctx) {
    if (auto refused = refuse_arguments(ctx, key))
      return Result<runtime::ReplyText>(fail(std::move(*refused)));
    auto call = [&](auto&&... values) -> Result<runtime::ReplyText> {
      using R = decltype(std::invoke(body, std::forward<decltype(values)>(values)...));
      if constexpr (std::is_void_v<R>) {
        std::invoke(body, std::forward<decltype(values)>(values)...);
        return runtime::ReplyText("null");
      } else {
        return to_reply(std::invoke(body, std::forward<decltype(values)>(values)...));
      }
    };
    return take_and_call<0>(ctx, params, call);
  };
  return def;
}

}  // namespace detail

template <class... Ps>
constexpr std::tuple<Ps...> params(Ps... ps) {
  return std::tuple<Ps...>(ps...);
}

template <class Body, class... Ps>
CommandDefinition sync_command(std::string name, std::tuple<Ps...> parameters, Body body) {
  return detail::make_command(CommandMode::sync, std::move(name), std::move(parameters),
                              std::move(body));
}

template <class Body, class... Ps>
CommandDefinition async_command(std::string name, std::tuple<Ps...> parameters, Body body) {
  return detail::make_command(CommandMode::async, std::move(name), std::move(parameters),
                              std::move(body));
}

}  // namespace commands
