#include "server_replies.hpp"

#include "request_target.hpp"


namespace wayloom {
namespace {

// Status line texts double as bodies, so they must outlive the reply.
std::string_view errorBody(http::status status) {
  switch (status) {
    case http::status::bad_request: return "400 Bad Request";
    case http::status::request_header_fields_too_large:
      return "431 Request Header Fields Too Large";
    case http::status::not_implemented: return "501 Not Implemented";
    case http::status::http_version_not_supported: return "505 HTTP Version Not Supported";
    default: return "500 Internal Server Error";
  }
}

}  // namespace

Response errorReply(http::status status) {
  Response response{status, 11};
  const std::string_view body = errorBody(status);
  response.body() = {body.data(), body.size()};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(false);
  return response;
}

std::optional<Response> answerBeforeHandler(const Request& request) {
  const auto hosts = request.count(http::field::host);
  if (hosts > 1 || (request.version() == 11 && hosts == 0))
    return errorReply(http::status::bad_request);
  if (!parseRequestTarget(asStd(request.target()))) return errorReply(http::status::bad_request);
  // Without chunked as the last coding the body has no known end: the parser
  // would take it as empty and read what follows as the next request.
  if (request.count(http::field::transfer_encoding) > 0 && !request.chunked())
    return errorReply(http::status::not_implemented);
  if (request.method() == http::verb::options && request.target() == "*") {
    Response response{http::status::ok, request.version()};
    response.keep_alive(request.keep_alive());
    return response;
  }
  return std::nullopt;
}

}  // namespace wayloom
