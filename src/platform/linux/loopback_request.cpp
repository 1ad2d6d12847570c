/*
 * Limits a request parser in two stages, the head before it is read and the body once the head is
 * accepted, and lends out the head's fields as views that last only as long as the parser.
 */
#include "platform/linux/loopback_request.hpp"

#include <limits>

namespace platform::loopback {
namespace {

namespace http = boost::beast::http;

std::string_view view(boost::beast::string_view s) {
  return {s.data(), s.size()};
}

boost::beast::string_view view_of(std::string_view s) {
  return {s.data(), s.size()};
}

}  // namespace

void prepare_for_head(RequestParser& parser) {
  parser.header_limit(MAX_REQUEST_HEAD_BYTES);
  // No limit at all (boost::none) would refuse every declared body here.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

void prepare_for_body(RequestParser& parser) {
  parser.body_limit(MAX_REQUEST_BODY_BYTES);
}

RequestHead request_head(const RequestParser& parser) {
  const auto& request = parser.get();
  RequestHead head;
  head.method = view(request.method_string());
  head.target = view(request.target());
  head.host = view(request[http::field::host]);
  // An absent Origin must stay unset: operator[] would give an empty string for it, which the
  // routes would refuse as foreign.
  if (request.find(http::field::origin) != request.end())
    head.origin = view(request[http::field::origin]);
  head.authorization = view(request[http::field::authorization]);
  head.accept_encoding = view(request[http::field::accept_encoding]);
  if (auto length = parser.content_length()) head.content_length = *length;
  return head;
}

}  // namespace platform::loopback
