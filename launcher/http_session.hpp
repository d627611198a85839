#pragma once

#include "request_rules.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <memory>
#include <optional>
#include <string>

namespace wayloom {

// One connection: reads requests one after another and carries out what
// request_rules decides for each (write a reply, keep the connection or close
// it), while enforcing the limits in limits.hpp. Owns itself through the
// handlers it has pending.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket&& socket, std::string acceptedHost);
  void start();

 private:
  void awaitNextRequest();
  void onFirstByte(boost::beast::error_code ec, std::size_t bytes);
  void readHeader();
  void onHeader(boost::beast::error_code ec, std::size_t bytes);
  void readBody();
  void onBody(boost::beast::error_code ec, std::size_t bytes);
  void write(Response response);
  void onWrite(boost::beast::error_code ec, std::size_t bytes);
  void closeAfterReply();
  void discardUntilClosed();
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::optional<RequestTarget> target_;
  Response response_;
  std::string acceptedHost_;
};

}  // namespace wayloom
