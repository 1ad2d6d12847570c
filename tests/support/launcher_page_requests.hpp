#pragma once
// The page's calls answered as the launcher answers them, through
// app::handle_page_request over an application without a window or a
// context: a host's own test sees the launcher's replies ("Command <name>
// not found", a command's refusal) without the rest of the launcher.
#include <filesystem>
#include <functional>

#include "platform/host.hpp"

namespace test_support {

// A handler for HostHooks::page_request; each one has an application of its
// own, which lives as long as the handler and its copies. Without a Core.
std::function<void(platform::PageRequest, platform::PageReply)> launcher_page_requests();

// The same with the Core loaded from `data_folder` (created when missing) as
// the managed state `store`.
std::function<void(platform::PageRequest, platform::PageReply)> launcher_page_requests(
    const std::filesystem::path& data_folder);

}  // namespace test_support
