#include "listener.hpp"

#include "http_session.hpp"

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace wayloom {
namespace asio = boost::asio;
using asio::ip::tcp;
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

// Accepting backs off after a passing failure, so a launcher out of files
// neither spins nor floods the console while it waits for some to free up.
constexpr std::chrono::milliseconds kFirstRetryDelay{5};
constexpr std::chrono::milliseconds kLongestRetryDelay{1000};

// Failures that pass by themselves (a file or buffer shortage, a client that
// gave up while queued): accepting again later can succeed.
bool isPassing(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
         ec == asio::error::no_memory || ec == asio::error::connection_aborted ||
         ec == asio::error::connection_reset || ec == asio::error::interrupted ||
         ec == asio::error::try_again || ec == asio::error::would_block ||
         ec == asio::error::timed_out ||
         ec == boost::system::errc::too_many_files_open_in_system;
}

class AcceptLoop {
 public:
  AcceptLoop(asio::io_context& io, tcp::acceptor& listener, unsigned short port)
      : io_(io),
        listener_(listener),
        timer_(io),
        acceptedHost_("localhost:" + std::to_string(port)),
        acceptWhat_("accept tcp4 127.0.0.1:" + std::to_string(port) + ": ") {}

  void accept() {
    listener_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      onAccept(ec, std::move(socket));
    });
  }

  std::optional<Error> failure() const { return failure_; }

 private:
  void onAccept(boost::system::error_code ec, tcp::socket socket) {
    if (!ec) {
      retryDelay_ = {};
      std::make_shared<HttpSession>(std::move(socket), acceptedHost_)->start();
      return accept();
    }
    const std::string what = acceptWhat_ + ec.message();
    if (!isPassing(ec)) {
      failure_ = Error{ec, what};
      return io_.stop();
    }
    retryDelay_ = retryDelay_.count() == 0 ? kFirstRetryDelay : std::min(2 * retryDelay_, kLongestRetryDelay);
    std::cerr << "wayloom: " << what << "; retrying in " << retryDelay_.count() << "ms" << std::endl;
    timer_.expires_after(retryDelay_);
    timer_.async_wait([this](boost::system::error_code) { accept(); });
  }

  asio::io_context& io_;
  tcp::acceptor& listener_;
  asio::steady_timer timer_;
  const std::string acceptedHost_;
  const std::string acceptWhat_;
  std::chrono::milliseconds retryDelay_{};
  std::optional<Error> failure_;
};

}  // namespace

// Opened step by step: asio's acceptor constructor would turn address reuse
// on everywhere, Windows included.
std::optional<Error> openListener(tcp::acceptor& listener, unsigned short port) {
  const tcp::endpoint endpoint{asio::ip::make_address_v4("127.0.0.1"), port};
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

std::optional<Error> acceptConnections(asio::io_context& io, tcp::acceptor& listener, unsigned short port) {
  AcceptLoop loop{io, listener, port};
  loop.accept();
  io.run();
  return loop.failure();
}

}  // namespace wayloom
