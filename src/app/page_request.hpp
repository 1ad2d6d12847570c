#pragma once
// Every call the page makes arrives here, from either host: the host's
// built-in commands ("plugin:…") pass the page permission table, the
// program's own commands go to the dispatcher, and an unknown name is
// answered with "Command <name> not found".
#include "commands/application.hpp"
#include "platform/host.hpp"

namespace app {

struct PageCaller {
  std::string window_label = "main";
  bool local_origin = true;  // the page came from the embedded assets
};

void handle_page_request(commands::Application& app, const PageCaller& caller,
                         platform::PageRequest request, platform::PageReply reply);

}  // namespace app
