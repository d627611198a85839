#pragma once

#include <boost/beast/http.hpp>

namespace wayloom {

namespace http = boost::beast::http;

// Every reply's body points at bytes that live as long as the program.
using Response = http::response<http::span_body<const char>>;

// The launcher's replies with their own fields; Connection and Content-Length
// follow when request_rules.cpp finishes them. `version` is the request's.
Response pageReply(unsigned version);
Response notFoundReply(unsigned version);
// 200 with no body: the answer to "OPTIONS *".
Response emptyReply(unsigned version);
// A plain-text error in HTTP/1.1 ("400 Bad Request") for 400, 431, 501, 505.
Response errorReply(http::status status);

}  // namespace wayloom
