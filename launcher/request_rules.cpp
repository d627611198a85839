#include "request_rules.hpp"

namespace wayloom {
namespace beast = boost::beast;
namespace {

bool isParseError(beast::error_code ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category();
}

// Sets the framing fields after the reply's own, in the order they are
// written. A reply to HEAD announces its body's length but carries no body:
// bytes after its header would be read as the start of the next reply.
Response finish(Response reply, bool keepAlive, const Request* request = nullptr) {
  reply.keep_alive(keepAlive);
  reply.prepare_payload();
  if (request && request->method() == http::verb::head) reply.body() = {};
  return reply;
}

HeaderRuling refuse(http::status status, const Request* request = nullptr) {
  return finish(errorReply(status), false, request);
}

HeaderRuling ruleOnUnreadHeader(beast::error_code ec) {
  if (ec == http::error::header_limit) return refuse(http::status::request_header_fields_too_large);
  // A peer that hangs up mid-request gets no reply, like one that times out.
  if (ec == http::error::partial_message || ec == http::error::end_of_stream)
    return CloseWithoutReply{};
  // Only HTTP/1.0 and 1.1 parse; this includes the HTTP/2 connection preface.
  if (ec == http::error::bad_version) return refuse(http::status::http_version_not_supported);
  if (isParseError(ec)) return refuse(http::status::bad_request);
  return CloseWithoutReply{};
}

// The page for "GET /" addressed to acceptedHost, the 404 reply for anything
// else. An absolute-form target names the host itself, whatever Host says.
Response servePage(const Request& request, const RequestTarget& target,
                   std::string_view acceptedHost) {
  const std::string_view host =
      target.host.empty() ? asStd(request[http::field::host]) : std::string_view{target.host};
  if (host != acceptedHost) return notFoundReply(request.version());
  if (asStd(request.method_string()) != "GET") return notFoundReply(request.version());
  if (target.path != "/") return notFoundReply(request.version());
  return pageReply(request.version());
}

}  // namespace

// Replies the HTTP layer gives by itself, modelled on Go's net/http server.
// All but "OPTIONS *" close the connection; so does any reply that leaves a
// body unread, since what follows it on the connection is no request.
HeaderRuling ruleOnHeader(beast::error_code ec, const RequestParser& parser) {
  if (ec) return ruleOnUnreadHeader(ec);
  const Request& request = parser.get();
  const auto hosts = request.count(http::field::host);
  if (hosts > 1 || (request.version() == 11 && hosts == 0))
    return refuse(http::status::bad_request, &request);
  auto target = parseRequestTarget(asStd(request.target()));
  if (!target) return refuse(http::status::bad_request, &request);
  // Without chunked as the last coding the body has no known end: the parser
  // would take it as empty and read what follows as the next request.
  if (request.count(http::field::transfer_encoding) > 0 && !request.chunked())
    return refuse(http::status::not_implemented, &request);
  if (request.method() == http::verb::options && request.target() == "*")
    return finish(emptyReply(request.version()), request.keep_alive() && parser.is_done(), &request);
  return ReadBody{std::move(*target)};
}

std::optional<Response> ruleAfterBody(beast::error_code ec, const RequestParser& parser,
                                      const RequestTarget& target, std::string_view acceptedHost) {
  if (ec && ec != http::error::body_limit) return std::nullopt;
  const Request& request = parser.get();
  return finish(servePage(request, target, acceptedHost), !ec && request.keep_alive(), &request);
}

}  // namespace wayloom
