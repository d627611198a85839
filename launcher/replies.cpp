/*
 * Builds the replies as values whose bodies are views of static bytes, so no body text is copied.
 * A shared helper sets status, version and body, and each public function adds the header fields
 * its kind of reply needs.
 */
#include "replies.hpp"

#include "page_bytes.hpp"

#include <string_view>

namespace wayloom {
namespace {

constexpr std::string_view kNotFoundBody = "404 page not found\n";

// Status line texts double as bodies, so they must outlive the reply.
std::string_view errorBody(http::status status) {
  // A status without its own case gets the 500 text as its body, while the status line keeps the
  // code that was passed in.
  switch (status) {
    case http::status::bad_request: return "400 Bad Request";
    case http::status::request_header_fields_too_large:
      return "431 Request Header Fields Too Large";
    case http::status::not_implemented: return "501 Not Implemented";
    case http::status::http_version_not_supported: return "505 HTTP Version Not Supported";
    default: return "500 Internal Server Error";
  }
}

// Stores only a pointer and a length, so body must refer to storage that outlives the response.
Response reply(http::status status, unsigned version, std::string_view body) {
  Response response{status, version};
  response.body() = {body.data(), body.size()};
  return response;
}

}  // namespace

Response pageReply(unsigned version) {
  Response response = reply(http::status::ok, version, pageBytes());
  response.set(http::field::content_type, "text/html; charset=utf-8");
  // Keeps the browser from storing the page, so each load fetches it from the running program.
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  return response;
}

Response notFoundReply(unsigned version) {
  Response response = reply(http::status::not_found, version, kNotFoundBody);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set("X-Content-Type-Options", "nosniff");
  return response;
}

Response emptyReply(unsigned version) { return reply(http::status::ok, version, {}); }

Response errorReply(http::status status) {
  // 11 is Beast's form of HTTP/1.1. It is fixed because an error reply can be due before a usable
  // version has been read.
  Response response = reply(status, 11, errorBody(status));
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  return response;
}

}  // namespace wayloom
