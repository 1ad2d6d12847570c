/*
 * Gives tests a handler that answers page requests through the launcher's own request handling,
 * over an Application with default services. One form leaves the Core store out; the other loads
 * the documents of a data folder and registers them as that store.
 */
#include "support/launcher_page_requests.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/load_core_documents.hpp"
#include "app/page_request.hpp"
#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"

namespace test_support {

namespace {

std::function<void(platform::PageRequest, platform::PageReply)> answering_with(
    std::shared_ptr<commands::Application> application) {
  // The handler shares ownership of the Application, which therefore lives as long as any copy of
  // the handler.
  return [application](platform::PageRequest request, platform::PageReply reply) {
    app::handle_page_request(*application, {}, std::move(request), std::move(reply));
  };
}

}  // namespace

std::function<void(platform::PageRequest, platform::PageReply)> launcher_page_requests() {
  return answering_with(std::make_shared<commands::Application>(commands::Application::Services{}));
}

std::function<void(platform::PageRequest, platform::PageReply)> launcher_page_requests(
    const std::filesystem::path& data_folder) {
  auto core = app::load_core_documents(data_folder);
  if (!core) throw std::runtime_error(core.error());
  auto application = std::make_shared<commands::Application>(commands::Application::Services{});
  // The store goes in before the handler exists, so the first request already finds it.
  application->states().put(commands::STORE_STATE, runtime::make_shared_store(std::move(*core)));
  return answering_with(std::move(application));
}

}  // namespace test_support
