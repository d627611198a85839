/*
 * Accepts connections on a listener that is already open and starts a session for each, all on the
 * thread that calls in. One step is outstanding at a time: either an accept or a timer wait that
 * leads back to an accept. A passing failure lengthens the wait, and a lasting one is stored
 * before the io_context is stopped, which lets the blocked caller return it.
 */
#include "page_server.hpp"

#include "http_session.hpp"

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

namespace wayloom {
namespace asio = boost::asio;
using asio::ip::tcp;
namespace {

// Consecutive failures wait 5, 10, 20 and so on up to 640 ms; the next doubling, 1280, is cut to
// 1000 and stays there.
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

// Its handlers capture this, and it holds the io_context and listener by reference, so all three
// must stay alive while the context runs.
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
      // Any success ends the run of failures, so the next one starts again at 5 ms.
      retryDelay_ = {};
      std::make_shared<HttpSession>(std::move(socket), acceptedHost_)->start();
      return accept();
    }
    const std::string what = acceptWhat_ + ec.message();
    if (!isPassing(ec)) {
      failure_ = Error{ec, what};
      // Stopping is needed because open sessions may still have work pending, which would keep
      // run() from returning.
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

std::optional<Error> servePages(asio::io_context& io, tcp::acceptor& listener, unsigned short port) {
  AcceptLoop loop{io, listener, port};
  loop.accept();
  // Blocks here, running the sessions' handlers as well as the accept loop's.
  io.run();
  return loop.failure();
}

}  // namespace wayloom
