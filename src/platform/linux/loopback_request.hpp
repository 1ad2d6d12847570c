#pragma once
// The request parser of a loopback connection, apart from the socket that
// feeds it: how its head and its body are capped, and the head fields the
// answers read.
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "platform/linux/loopback_routes.hpp"

namespace platform::loopback {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Before the head: the head capped at MAX_REQUEST_HEAD_BYTES, and any
// declared length let through, so that Routes::refusal judges it with the
// rest of the head (a refusal of the caller comes first).
void prepare_for_head(RequestParser& parser);

// Before the body of a command: the body capped at MAX_REQUEST_BODY_BYTES.
void prepare_for_body(RequestParser& parser);

// The fields of a parsed head, as views into the parser.
RequestHead request_head(const RequestParser& parser);

}  // namespace platform::loopback
