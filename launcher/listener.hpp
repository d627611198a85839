#pragma once

#include "error.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>

namespace wayloom {

// The launcher's listening socket: opening it, then accepting on it. Each
// accepted connection is handed to an HttpSession (http_session.hpp).

// Opens an IPv4 listener on 127.0.0.1:port (0 picks a free port). The error
// names the step, the address and the system's reason:
// "listen tcp4 127.0.0.1:8765: bind: Address already in use".
std::optional<Error> openListener(boost::asio::ip::tcp::acceptor& listener, unsigned short port);

// Accepts on an open listener, serving the page to requests addressed to
// "localhost:<port>", until accepting fails for good, which is returned. A
// passing failure (out of files, say) is reported on standard error and
// retried after a growing pause. Runs the io_context on the calling thread.
std::optional<Error> acceptConnections(boost::asio::io_context& io,
                                       boost::asio::ip::tcp::acceptor& listener,
                                       unsigned short port);

}  // namespace wayloom
