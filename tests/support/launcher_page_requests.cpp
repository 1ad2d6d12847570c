#include "support/launcher_page_requests.hpp"

#include <memory>
#include <utility>

#include "app/page_request.hpp"
#include "commands/application.hpp"

namespace test_support {

std::function<void(platform::PageRequest, platform::PageReply)> launcher_page_requests() {
  auto application = std::make_shared<commands::Application>(commands::Application::Services{});
  return [application](platform::PageRequest request, platform::PageReply reply) {
    app::handle_page_request(*application, {}, std::move(request), std::move(reply));
  };
}

}  // namespace test_support
