#pragma once

#include "replies.hpp"
#include "request_parser.hpp"
#include "request_target.hpp"

#include <optional>
#include <string_view>
#include <variant>

namespace wayloom {

// Which reply a request gets, decided in two stages so that a request can be
// answered on its header alone, before any of its body is read. Every reply
// comes back ready to write: Connection and Content-Length set, and no body
// after the header of a reply to HEAD. Failures arrive as error codes.

// Go on with a request whose header passed: read its body, then ask
// ruleAfterBody with the target parsed here.
struct ReadBody {
  RequestTarget target;
};
// End the connection without a reply.
struct CloseWithoutReply {};

using HeaderRuling = std::variant<Response, ReadBody, CloseWithoutReply>;

// Stage one: `ec` is how reading the header ended; when it is clear, the
// parser holds the header (and knows whether a body follows).
HeaderRuling ruleOnHeader(boost::beast::error_code ec, const RequestParser& parser);

// Stage two: `ec` is how reading the body ended, body_limit when it was left
// unread for its size. The page or the 404 reply; nothing when the body
// broke off or was malformed. acceptedHost is "localhost:<port>" for the
// port being served.
std::optional<Response> ruleAfterBody(boost::beast::error_code ec, const RequestParser& parser,
                                      const RequestTarget& target, std::string_view acceptedHost);

}  // namespace wayloom
