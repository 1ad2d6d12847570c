#pragma once
// The parameters of a command: the states it takes and its keyed arguments,
// each taken by the rules of its kind (see app/command_registry.hpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/application.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace commands {

// One call as the parameters see it.
struct CallContext {
  std::string_view command;
  // None when the call carried bytes that are not JSON.
  const std::optional<json::Value>& args;
  Application& app;
};

// "invalid argument `gameId` of command `launch_game`: missing key"
std::string invalid_argument_text(std::string_view key, std::string_view command,
                                  std::string_view reason);
// "State `store` is not available to command `snapshot`."
std::string missing_state_text(std::string_view state, std::string_view command);

// The arguments of every command are one JSON object (an empty body is the
// empty one). Anything else is refused before any parameter is taken, naming
// `key`, the command's first keyed argument ("args" for a command without
// one): "invalid argument `gameId` of command `launch_game`: the arguments
// are not a JSON object". None when the arguments are an object.
std::optional<std::string> refuse_arguments(const CallContext& ctx, std::string_view key);

namespace detail {

// The argument under `key`, or nullptr when it is absent. Arguments that are
// JSON but not an object count as holding no key.
const json::Value* find_argument(const json::Value& args, std::string_view key);

template <class T>
Result<T> read_argument(const CallContext& ctx, std::string_view key, const json::Value& value) {
  json::Path path;
  auto read = json::Codec<T>::read(value, path);
  if (!read) return fail(invalid_argument_text(key, ctx.command, read.error().message));
  return std::move(*read);
}

}  // namespace detail

// A keyed argument that must be present (null is read by the kind's reader,
// which refuses it for every kind but the JSON value).
template <class T>
struct Required {
  std::string_view key;
  Result<T> take(const CallContext& ctx) const {
    if (auto refused = refuse_arguments(ctx, key)) return fail(std::move(*refused));
    const json::Value* v = detail::find_argument(*ctx.args, key);
    if (!v) return fail(invalid_argument_text(key, ctx.command, "missing key"));
    return detail::read_argument<T>(ctx, key, *v);
  }
};

// A keyed argument that may be missing or null: both give none.
template <class T>
struct Optional {
  std::string_view key;
  Result<std::optional<T>> take(const CallContext& ctx) const {
    if (auto refused = refuse_arguments(ctx, key)) return fail(std::move(*refused));
    const json::Value* v = detail::find_argument(*ctx.args, key);
    if (!v || v->is_null()) return std::optional<T>();
    auto read = TRY(detail::read_argument<T>(ctx, key, *v));
    return std::optional<T>(std::move(read));
  }
};

constexpr Required<std::string> text(std::string_view key) {
  return {key};
}
constexpr Optional<std::string> opt_text(std::string_view key) {
  return {key};
}
constexpr Required<bool> boolean(std::string_view key) {
  return {key};
}
constexpr Optional<bool> opt_bool(std::string_view key) {
  return {key};
}
constexpr Required<std::uint64_t> u64(std::string_view key) {
  return {key};
}
constexpr Required<std::vector<std::string>> text_list(std::string_view key) {
  return {key};
}
constexpr Required<json::Value> json_value(std::string_view key) {
  return {key};
}
template <class T>
constexpr Required<T> record(std::string_view key) {
  return {key};
}
template <class T>
constexpr Optional<T> opt_record(std::string_view key) {
  return {key};
}

// The application handle; taking it cannot fail.
struct ApplicationParam {
  Result<std::reference_wrapper<Application>> take(const CallContext& ctx) const {
    return std::ref(ctx.app);
  }
};
inline constexpr ApplicationParam application{};

// A managed state by type, named for the refusal text.
template <class T>
struct StateParam {
  std::string_view name;
  Result<std::shared_ptr<T>> take(const CallContext& ctx) const {
    auto state = ctx.app.states().get<T>(name);
    if (!state) return fail(missing_state_text(name, ctx.command));
    return state;
  }
};
template <class T>
constexpr StateParam<T> state(std::string_view name) {
  return {name};
}

}  // namespace commands
