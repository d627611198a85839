#pragma once

#include "error.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>

namespace wayloom {

// Serves the page on an open listener until accepting fails for good, which
// is returned. Runs the io_context on the calling thread. The page is served
// to requests addressed to "localhost:<port>".
std::optional<Error> servePages(boost::asio::io_context& io,
                                boost::asio::ip::tcp::acceptor& listener,
                                unsigned short port);

}  // namespace wayloom
