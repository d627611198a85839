#include "http_session.hpp"

#include "limits.hpp"

#include <array>

namespace wayloom {
namespace beast = boost::beast;

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, std::string acceptedHost)
    : stream_(std::move(socket)), acceptedHost_(std::move(acceptedHost)) {}

void HttpSession::start() {
  stream_.expires_after(kHeaderReadLimit);
  readHeader();
}

// Between requests the connection may idle for any length of time; the
// header limit starts with the next request's first byte.
void HttpSession::awaitNextRequest() {
  if (buffer_.size() > 0) return start();
  // With no idle limit a connection may wait for ever, so it keeps nothing
  // from the last exchange: a large request would otherwise stay held twice,
  // as read bytes and as parsed fields.
  parser_.reset();
  target_.reset();
  response_ = {};
  buffer_.shrink_to_fit();
  stream_.expires_never();
  stream_.async_read_some(buffer_.prepare(4096),
                          beast::bind_front_handler(&HttpSession::onFirstByte, shared_from_this()));
}

void HttpSession::onFirstByte(beast::error_code ec, std::size_t bytes) {
  if (ec) return close();
  buffer_.commit(bytes);
  start();
}

void HttpSession::readHeader() {
  parser_.emplace();
  http::async_read_header(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&HttpSession::onHeader, shared_from_this()));
}

void HttpSession::onHeader(beast::error_code ec, std::size_t) {
  // A reply to an unreadable header is written in what is left of the header
  // limit; once a header is in, its body and reply get the write limit.
  if (!ec) stream_.expires_after(kWriteLimit);
  auto ruling = ruleOnHeader(ec, *parser_);
  if (auto* reply = std::get_if<Response>(&ruling)) return write(std::move(*reply));
  auto* next = std::get_if<ReadBody>(&ruling);
  if (!next) return close();
  target_ = std::move(next->target);
  readBody();
}

// A body over the drain limit is left unread, which the rules answer with a
// closing reply.
void HttpSession::readBody() {
  if (parser_->is_done()) return onBody({}, 0);
  if (const auto ec = parser_->limitBody()) return onBody(ec, 0);
  http::async_read(stream_, buffer_, *parser_,
                   beast::bind_front_handler(&HttpSession::onBody, shared_from_this()));
}

void HttpSession::onBody(beast::error_code ec, std::size_t) {
  auto reply = ruleAfterBody(ec, *parser_, *target_, acceptedHost_);
  if (!reply) return close();
  write(std::move(*reply));
}

void HttpSession::write(Response response) {
  response_ = std::move(response);
  http::async_write(stream_, response_,
                    beast::bind_front_handler(&HttpSession::onWrite, shared_from_this()));
}

void HttpSession::onWrite(beast::error_code ec, std::size_t) {
  if (ec) return close();
  if (!response_.keep_alive()) return closeAfterReply();
  awaitNextRequest();
}

void HttpSession::closeAfterReply() {
  beast::error_code ignored;
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLingerLimit);
  discardUntilClosed();
}

void HttpSession::discardUntilClosed() {
  // Shared: the bytes are dropped unread, and sessions all run on one thread.
  static std::array<char, 4096> sink;
  stream_.async_read_some(boost::asio::buffer(sink),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) return self->close();
                            self->discardUntilClosed();
                          });
}

void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().close(ignored);
}

}  // namespace wayloom
