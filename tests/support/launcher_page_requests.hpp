#pragma once
// The page's calls answered as the launcher answers them, through
// app::handle_page_request over an application without a window, a Core or
// a context: a host's own test sees the launcher's replies ("Command <name>
// not found", a command's refusal) without the rest of the launcher.
#include <functional>

#include "platform/host.hpp"

namespace test_support {

// A handler for HostHooks::page_request; each one has an application of its
// own, which lives as long as the handler and its copies.
std::function<void(platform::PageRequest, platform::PageReply)> launcher_page_requests();

}  // namespace test_support
