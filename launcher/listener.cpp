#include "listener.hpp"

#include <string>

namespace wayloom {
using boost::asio::ip::tcp;
namespace {

// On Linux and macOS, without SO_REUSEADDR a restart within a minute of
// closing fails while the old browser connections sit in TIME_WAIT; there the
// option still refuses a second live listener. On Windows it would let a
// second listener take the port, so it stays off.
void allowQuickRestart(tcp::acceptor& listener, boost::system::error_code& ec) {
#ifdef _WIN32
  (void)listener;
  (void)ec;
#else
  listener.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
}

}  // namespace

// Opened step by step: asio's acceptor constructor would turn address reuse
// on everywhere, Windows included.
std::optional<Error> openListener(tcp::acceptor& listener, unsigned short port) {
  const tcp::endpoint endpoint{boost::asio::ip::make_address_v4("127.0.0.1"), port};
  const std::string where = "listen tcp4 127.0.0.1:" + std::to_string(port) + ": ";
  boost::system::error_code ec;
  const auto failed = [&](const char* step) {
    boost::system::error_code ignored;
    listener.close(ignored);
    return Error{ec, where + step + ": " + ec.message()};
  };
  if (listener.open(tcp::v4(), ec); ec) return failed("socket");
  if (allowQuickRestart(listener, ec); ec) return failed("setsockopt");
  if (listener.bind(endpoint, ec); ec) return failed("bind");
  if (listener.listen(tcp::socket::max_listen_connections, ec); ec) return failed("listen");
  return std::nullopt;
}

}  // namespace wayloom
