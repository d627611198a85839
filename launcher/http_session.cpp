#include "http_session.hpp"

#include "limits.hpp"
#include "server_replies.hpp"

#include <array>
#include <limits>

namespace wayloom {
namespace beast = boost::beast;
namespace {

bool isParseError(beast::error_code ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category();
}

}  // namespace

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
  parser_->header_limit(kHeaderSizeLimit);
  // Unlimited until the header is in, so a large Content-Length is seen as a
  // body to refuse after the reply rather than as a malformed request.
  // (Boost 1.74 compares boost::none as a zero limit, hence the largest value.)
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  http::async_read_header(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&HttpSession::onHeader, shared_from_this()));
}

void HttpSession::onHeader(beast::error_code ec, std::size_t) {
  if (ec == http::error::header_limit)
    return write(errorReply(http::status::request_header_fields_too_large));
  // A peer that hangs up mid-request gets no reply, like one that times out.
  if (ec == http::error::partial_message || ec == http::error::end_of_stream) return close();
  // Only HTTP/1.0 and 1.1 parse; this includes the HTTP/2 connection preface.
  if (ec == http::error::bad_version)
    return write(errorReply(http::status::http_version_not_supported));
  if (ec && isParseError(ec)) return write(errorReply(http::status::bad_request));
  if (ec) return close();

  stream_.expires_after(kWriteLimit);
  if (auto reply = answerBeforeHandler(parser_->get())) {
    // Its body stays unread, so what follows on the connection is no request.
    if (!parser_->is_done()) reply->keep_alive(false);
    return write(std::move(*reply));
  }
  if (parser_->is_done()) return answer(true);
  const auto length = parser_->content_length();
  if (length && *length > kBodyDrainLimit) return answer(false);
  parser_->body_limit(kBodyDrainLimit);
  http::async_read(stream_, buffer_, *parser_,
                   beast::bind_front_handler(&HttpSession::onBody, shared_from_this()));
}

void HttpSession::onBody(beast::error_code ec, std::size_t) {
  if (ec == http::error::body_limit) return answer(false);
  if (ec) return close();
  answer(true);
}

void HttpSession::answer(bool connectionReusable) {
  Response response = servePage(parser_->get(), acceptedHost_);
  response.keep_alive(connectionReusable && parser_->get().keep_alive());
  write(std::move(response));
}

void HttpSession::write(Response response) {
  response_ = std::move(response);
  response_.prepare_payload();
  // A reply to HEAD announces its body's length but carries no body; bytes
  // after its header would be read as the start of the next reply.
  if (parser_ && parser_->is_header_done() && parser_->get().method() == http::verb::head)
    response_.body() = {};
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
