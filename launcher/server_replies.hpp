#pragma once

#include "serve_page.hpp"

#include <optional>

namespace wayloom {

// Replies the HTTP layer gives by itself, before the handler sees a request,
// modelled on Go's net/http server. All but "OPTIONS *" close the connection.
std::optional<Response> answerBeforeHandler(const Request& request);

// Versions other than 1.0 and 1.1 never get this far: the parser refuses
// them, and the session answers 505.

// A plain-text error reply that closes the connection ("400 Bad Request").
Response errorReply(http::status status);

}  // namespace wayloom
