#include "listener.hpp"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace wayloom {
using boost::asio::ip::tcp;
namespace {

// On Linux and macOS, without SO_REUSEADDR a restart within a minute of
// closing fails while the old browser connections sit in TIME_WAIT; there the
// option still refuses a second live listener. On Windows it would let a
// second listener take the port, so it stays off.
//
// Windows sockets are inheritable as created; the browser opener started with
// inherited standard handles must not hold the listener open after we exit.
#ifdef _WIN32
constexpr const char* kPrepareStep = "SetHandleInformation";
#else
constexpr const char* kPrepareStep = "setsockopt";
#endif

void prepareSocket(tcp::acceptor& listener, boost::system::error_code& ec) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(static_cast<SOCKET>(listener.native_handle()));
  if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0))
    ec.assign(static_cast<int>(GetLastError()), boost::system::system_category());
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
  if (prepareSocket(listener, ec); ec) return failed(kPrepareStep);
  if (listener.bind(endpoint, ec); ec) return failed("bind");
  if (listener.listen(tcp::socket::max_listen_connections, ec); ec) return failed("listen");
  return std::nullopt;
}

}  // namespace wayloom
