/*
 * Stands in for the chart web service: a local server answers history and document requests with
 * the reply the test last set, or 404 before that. The constructor points the HTTP routing at this
 * server, and the destructor sets the previous routing again. Server handlers read the replies
 * while the test may replace them, so both sides take `mutex_`.
 */
#include "support/fake_chart_service.hpp"

#include "config/application_config.hpp"
#include "platform/url.hpp"
#include "support/test_ca.hpp"

namespace test_support {
namespace {

void route_host_to(const FakeServer& server) {
  platform::http::Routing routing;
  routing.connect_to = server.connect_to({web_service_host()});
  routing.extra_ca_file = test_ca().ca_cert.string();
  platform::http::set_routing(routing);
}

Reply not_found() {
  Reply reply;
  reply.status = 404;
  return reply;
}

}  // namespace

std::string web_service_host() {
  return platform::parse_url(config::WEB_SERVICE_ORIGIN).value().host;
}

FakeChartService::FakeChartService() : history_(not_found()), document_(not_found()) {
  server_.route("GET", "/api/charts/history",
                [this](const RecordedRequest&) { return scripted(history_); });
  server_.route("GET", "/api/charts/document",
                [this](const RecordedRequest&) { return scripted(document_); });
  route_host_to(server_);
}

// `reply` refers to `history_` or `document_`; passing it by reference leaves the copy to be made
// here, under the lock.
Reply FakeChartService::scripted(const Reply& reply) const {
  std::lock_guard lock(mutex_);
  return reply;
}

FakeChartService::~FakeChartService() {
  platform::http::set_routing(previous_routing_);
}

void FakeChartService::answer_history(Reply reply) {
  std::lock_guard lock(mutex_);
  history_ = std::move(reply);
}

void FakeChartService::answer_document(Reply reply) {
  std::lock_guard lock(mutex_);
  document_ = std::move(reply);
}

void FakeChartService::stop_answering() {
  std::vector<std::string> entries;
  {
    // Lives only for this block, so `entries` outlast the server they point to and later requests
    // are sent where it no longer listens.
    FakeServer gone;
    entries = gone.connect_to({web_service_host()});
  }
  platform::http::Routing routing;
  routing.connect_to = entries;
  routing.extra_ca_file = test_ca().ca_cert.string();
  platform::http::set_routing(routing);
}

}  // namespace test_support
