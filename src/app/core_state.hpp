#pragma once
// The managed state `store`: the Core behind its one lock, shared.
#include "app/command_args.hpp"
#include "runtime/store.hpp"

namespace runtime {
struct Core;
}

namespace app {

using CoreStore = runtime::Store<runtime::Core>;
using SharedCore = runtime::SharedStore<runtime::Core>;

inline constexpr std::string_view STORE_STATE = "store";
inline constexpr StateParam<CoreStore> store{STORE_STATE};

}  // namespace app
