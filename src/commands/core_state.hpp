#pragma once
// The managed state `store`: the Core behind its one lock, shared.
#include "commands/command_args.hpp"
#include "runtime/store.hpp"

namespace runtime {
struct Core;
}

namespace commands {

using CoreStore = runtime::Store<runtime::Core>;
using SharedCore = runtime::SharedStore<runtime::Core>;

inline constexpr std::string_view STORE_STATE = "store";
inline constexpr StateParam<CoreStore> store{STORE_STATE};

}  // namespace commands
