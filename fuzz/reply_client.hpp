#pragma once
// An HTTP client whose every request gets one fixed reply: the status and
// the body the fuzz input gives, with the caller's header check and body
// sink run as a real transfer runs them.
#include <memory>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace fuzz {

class ReplyClient final : public platform::http::Client {
 public:
  ReplyClient(long status, std::string_view body) : status_(status), body_(body) {}

  Result<platform::http::Response> send(const platform::http::Request& request,
                                        const platform::http::BodySink& sink) override {
    platform::http::Response response;
    response.status = status_;
    response.final_url = request.url;
    if (request.on_headers && !request.on_headers(status_, response.headers)) {
      response.body_end = platform::http::BodyEnd::stopped;
      return response;
    }
    if (!body_.empty() && !sink(body_)) response.body_end = platform::http::BodyEnd::stopped;
    return response;
  }

 private:
  long status_;
  std::string body_;
};

}  // namespace fuzz
