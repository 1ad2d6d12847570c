#pragma once
// The work a subsystem adds to the end of loading the Core, once every
// document is in: registered from the subsystem's register function, as a
// command is, so loading names no subsystem's services (the notifications
// derive their first notices here).
//
//   registry.add<core::LoadSteps>([](runtime::Core& core, std::uint64_t now) { ... });
//
// Steps run in registration order (app/registration.cpp's), with the Core
// not yet shared, so no lock
// is taken. A step cannot fail loading: it records its own failure in the
// Core's warnings.
#include <cstdint>
#include <functional>

namespace runtime {

struct Core;

}  // namespace runtime

namespace core {

using LoadStep = std::function<void(runtime::Core&, std::uint64_t now)>;

// The kind of runtime::Registry's list of them.
struct LoadSteps {
  using Entry = LoadStep;
};

void run_load_steps(runtime::Core& core, std::uint64_t now);

}  // namespace core
