#pragma once

#include <boost/beast/http.hpp>
#include <string_view>

namespace wayloom {

namespace http = boost::beast::http;

// Bodies are read (bounded) only to keep the connection in step.
using Request = http::request<http::string_body>;
// Both replies point at bytes that live as long as the program.
using Response = http::response<http::span_body<const char>>;

inline std::string_view asStd(boost::beast::string_view s) { return {s.data(), s.size()}; }

// The page for "GET /" addressed to acceptedHost, the 404 reply for anything
// else. acceptedHost is "localhost:<port>" for the port being served.
Response servePage(const Request& request, std::string_view acceptedHost);

}  // namespace wayloom
