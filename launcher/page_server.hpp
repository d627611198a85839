#pragma once

#include "error.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <optional>

namespace wayloom {

// A client has this long to send a request's headers: from accept for the
// first request, from its first byte for each later one.
inline constexpr std::chrono::seconds kHeaderReadLimit{3};
// A reply must be written within this long after its request's headers.
inline constexpr std::chrono::seconds kWriteLimit{10};

// Serves the page on an open listener until accepting fails for good, which
// is returned. Runs the io_context on the calling thread. The page is served
// to requests addressed to "localhost:<port>".
std::optional<Error> servePages(boost::asio::io_context& io,
                                boost::asio::ip::tcp::acceptor& listener,
                                unsigned short port);

}  // namespace wayloom
