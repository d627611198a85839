#pragma once

#include "error.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <optional>

namespace wayloom {

// Opens an IPv4 listener on 127.0.0.1:port (0 picks a free port). The error
// names the step, the address and the system's reason:
// "listen tcp4 127.0.0.1:8765: bind: Address already in use".
std::optional<Error> openListener(boost::asio::ip::tcp::acceptor& listener, unsigned short port);

}  // namespace wayloom
