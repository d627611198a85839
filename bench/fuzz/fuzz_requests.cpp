// libFuzzer target: the bytes a client sends on one connection go to a real
// HttpSession over a socket pair, and the replies it writes back are checked
// against the requests a separate parser finds in the same bytes. Any broken
// rule aborts, which libFuzzer reports as a finding.
#include "http_session.hpp"
#include "page_bytes.hpp"
#include "request_parser.hpp"

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sys/socket.h>
#include <vector>

namespace {
using namespace wayloom;
namespace asio = boost::asio;
using boost::system::error_code;

constexpr std::string_view kHost = "localhost:8765";

void require(bool holds, const char* rule, std::size_t reply) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (reply %zu)\n", rule, reply);
  std::abort();
}

// One connection to its end: the client writes all of input and half-closes,
// then reads until the session closes. A socket pair stands in for TCP, so no
// port or TIME_WAIT is spent per input.
std::string converse(std::string_view input) {
  static asio::io_context io;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
  asio::ip::tcp::socket server{io};
  server.assign(asio::ip::tcp::v4(), fds[0]);
  asio::local::stream_protocol::socket client{io};
  client.assign(asio::local::stream_protocol{}, fds[1]);
  std::make_shared<HttpSession>(std::move(server), std::string{kHost})->start();

  asio::async_write(client, asio::buffer(input.data(), input.size()), [&](error_code, std::size_t) {
    error_code ignored;
    client.shutdown(asio::socket_base::shutdown_send, ignored);
  });
  std::string output;
  asio::async_read(client, asio::dynamic_buffer(output), [](error_code, std::size_t) {});
  io.restart();
  io.run();
  return output;
}

// The request headers in input, in order, as a fresh parser per request
// reads them, taken before any body: chunked trailers add fields, but the
// launcher judges a request by its header. Stops at the first incomplete or
// malformed request, whose header is kept if whole (the launcher may answer a
// header before reading its body).
std::vector<Request> headersIn(std::string_view input) {
  std::vector<Request> headers;
  while (!input.empty()) {
    RequestParser parser;
    error_code ec;
    while (!ec && !parser.is_done() && !input.empty()) {
      const bool hadHeader = parser.is_header_done();
      const std::size_t used = parser.put(asio::buffer(input.data(), input.size()), ec);
      input.remove_prefix(used);
      if (!hadHeader && parser.is_header_done()) headers.push_back(parser.get());
      if (used == 0 && !ec) break;
    }
    if (ec || !parser.is_done()) break;
  }
  return headers;
}

// The page's rules, written out apart from the launcher's code: GET, a path
// of exactly "/" (a query aside), host exactly kHost, and a body the parser
// can delimit.
bool mayGetPage(const Request& request) {
  if (request.method_string() != "GET") return false;
  if (request.count(http::field::host) > 1) return false;
  if (request.count(http::field::transfer_encoding) > 0 && !request.chunked()) return false;
  std::string_view target = asStd(request.target());
  target = target.substr(0, target.find('?'));
  if (target == "/")
    return request.count(http::field::host) == 1 && asStd(request[http::field::host]) == kHost;
  static const std::regex absolute{R"(^[A-Za-z][A-Za-z0-9+.\-]*://([^/]*@)?localhost:8765/$)"};
  return std::regex_match(target.begin(), target.end(), absolute);
}

void checkReplies(std::string_view output, const std::vector<Request>& requests) {
  const std::string_view page = pageBytes();
  for (std::size_t i = 0; !output.empty(); ++i) {
    require(i <= requests.size(), "at most one reply past the parsed requests", i);
    const bool toHead = i < requests.size() && requests[i].method() == http::verb::head;
    http::response_parser<http::string_body> parser;
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.eager(true);
    if (toHead) parser.skip(true);
    error_code ec;
    const std::size_t used = parser.put(asio::buffer(output.data(), output.size()), ec);
    require(!ec && parser.is_done(), "every reply is whole and well framed", i);
    output.remove_prefix(used);
    const auto& reply = parser.get();
    const bool isPage = reply.body() == page && !page.empty();
    if (isPage) require(i < requests.size() && mayGetPage(requests[i]), "the page only for GET / at localhost", i);
    if (reply.result() == http::status::ok && !isPage)
      require(i < requests.size() && requests[i].method() == http::verb::options &&
                  requests[i].target() == "*" && reply.body().empty(),
              "any other 200 is the empty reply to OPTIONS *", i);
    if (toHead) require(reply.body().empty(), "no body after a reply to HEAD", i);
    require(reply.keep_alive() || output.empty(), "nothing after a closing reply", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input{reinterpret_cast<const char*>(data), size};
  checkReplies(converse(input), headersIn(input));
  return 0;
}
