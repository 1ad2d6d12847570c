#pragma once
// The web service's public charts played on the fake-server kit: TLS with the
// test CA, the web service's host mapped to it for as long as the fake lives
// (the routing before it comes back after it),
// every request logged, and one scripted reply per action (status, length or
// chunks or a closing connection, stalls, early closes; see Reply).
#include <mutex>
#include <string>
#include <vector>

#include "platform/http.hpp"
#include "support/fake_server.hpp"

namespace test_support {

class FakeChartService {
 public:
  FakeChartService();
  ~FakeChartService();
  FakeChartService(const FakeChartService&) = delete;
  FakeChartService& operator=(const FakeChartService&) = delete;

  // What "/api/charts/history" and "/api/charts/document" answer next
  // (default: 404 with an empty body).
  void answer_history(Reply reply);
  void answer_document(Reply reply);

  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  FakeServer& server() { return server_; }

  // The host's routing sent to a port where nothing listens, so no request
  // gets a response at all.
  void stop_answering();

 private:
  Reply scripted(const Reply& reply) const;

  platform::http::Routing previous_routing_ = platform::http::routing();
  mutable std::mutex mutex_;
  Reply history_;
  Reply document_;
  FakeServer server_;  // last: it stops before the replies it reads go
};

// The web service's host name, as the production origin names it.
std::string web_service_host();

}  // namespace test_support
