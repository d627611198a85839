#pragma once

#include "serve_page.hpp"

#include <optional>

namespace wayloom {

// Replies the HTTP layer gives by itself, before the handler sees a request,
// modelled on Go's net/http server. All but "OPTIONS *" close the connection.
std::optional<Response> answerBeforeHandler(const Request& request);

// A plain-text error reply that closes the connection ("400 Bad Request").
Response errorReply(http::status status);

}  // namespace wayloom
