// A connection on the real server: what one HttpSession does across requests.
#include "listener.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace wayloom {
namespace {

using boost::asio::ip::tcp;

// The real server on a free loopback port, run on its own thread.
class HttpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(openListener(listener_, 0));
    port_ = listener_.local_endpoint().port();
    thread_ = std::thread{[this] { acceptConnections(io_, listener_, port_); }};
  }
  void TearDown() override {
    io_.stop();
    thread_.join();
  }
  std::string host() const { return "Host: localhost:" + std::to_string(port_) + "\r\n"; }

  // Reads one reply with a Content-Length and returns status line plus body.
  static std::string readReply(tcp::socket& socket, std::string& pending) {
    boost::asio::dynamic_string_buffer buffer{pending};
    const std::size_t headerEnd = boost::asio::read_until(socket, buffer, "\r\n\r\n");
    const std::string header = pending.substr(0, headerEnd);
    const auto at = header.find("Content-Length: ");
    const std::size_t length = std::stoul(header.substr(at + 16));
    if (pending.size() < headerEnd + length)
      boost::asio::read(socket, buffer, boost::asio::transfer_exactly(headerEnd + length - pending.size()));
    std::string reply = header.substr(0, header.find("\r\n")) + "|" + pending.substr(headerEnd, length);
    pending.erase(0, headerEnd + length);
    return reply;
  }

  boost::asio::io_context io_;
  tcp::acceptor listener_{io_};
  unsigned short port_ = 0;
  std::thread thread_;
};

TEST_F(HttpSessionTest, KeptAliveConnectionServesAfterA404AndADrainedBody) {
  boost::asio::io_context client;
  tcp::socket socket{client};
  socket.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port_});
  // The POST body looks like a request of its own; it must be read as a body.
  const std::string smuggled = "GET / HTTP/1.1\r\n" + host() + "\r\n";
  boost::asio::write(socket, boost::asio::buffer(
      "GET /missing HTTP/1.1\r\n" + host() + "\r\n" +
      "POST / HTTP/1.1\r\n" + host() + "Content-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled +
      "GET /?again HTTP/1.1\r\n" + host() + "\r\n"));
  std::string pending;
  EXPECT_EQ(readReply(socket, pending), "HTTP/1.1 404 Not Found|404 page not found\n");
  EXPECT_EQ(readReply(socket, pending), "HTTP/1.1 404 Not Found|404 page not found\n");
  EXPECT_EQ(readReply(socket, pending).substr(0, 16), "HTTP/1.1 200 OK|");
}

}  // namespace
}  // namespace wayloom
