// Every decision of request_rules, one table: raw request bytes in, the whole
// reply as it goes on the wire out (or none: the connection just closes).
#include "request_rules.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

namespace wayloom {
namespace {
namespace beast = boost::beast;

constexpr std::string_view kHost = "localhost:8765";

// The replies, spelled out apart from replies.cpp. Errors always close.
enum class Kind { none, page, notFound, options, badRequest, tooLarge, notImplemented, badVersion };

struct Expected {
  Kind kind;
  std::string_view connection = {};  // the Connection field, if any
  int version = 11;
  bool body = true;  // false for a reply to HEAD
};

struct Case {
  const char* name;
  std::string request;
  Expected reply;
  std::string_view acceptedHost = kHost;
  // What ends input that runs out mid-stage: the peer's end of stream when
  // clear, else this (a read limit passing).
  beast::error_code ending = {};
};

const std::string& viewerPage() {
  static const std::string page = [] {
    std::ifstream file{VIEWER_PAGE_PATH, std::ios::binary};
    return std::string{std::istreambuf_iterator<char>{file}, {}};
  }();
  return page;
}

struct Wire {
  std::string status, fields, body;
};

Wire wireOf(Kind kind) {
  const std::string plain = "Content-Type: text/plain; charset=utf-8\r\n";
  const std::string closing = plain + "Connection: close\r\n";
  switch (kind) {
    case Kind::page:
      return {"200 OK", "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                        "X-Content-Type-Options: nosniff\r\n", viewerPage()};
    case Kind::notFound:
      return {"404 Not Found", plain + "X-Content-Type-Options: nosniff\r\n", "404 page not found\n"};
    case Kind::options: return {"200 OK", "", ""};
    case Kind::badRequest: return {"400 Bad Request", closing, "400 Bad Request"};
    case Kind::tooLarge:
      return {"431 Request Header Fields Too Large", closing, "431 Request Header Fields Too Large"};
    case Kind::notImplemented: return {"501 Not Implemented", closing, "501 Not Implemented"};
    case Kind::badVersion:
      return {"505 HTTP Version Not Supported", closing, "505 HTTP Version Not Supported"};
    case Kind::none: break;
  }
  return {};
}

std::string wire(const Expected& e) {
  if (e.kind == Kind::none) return "";
  Wire w = wireOf(e.kind);
  if (!e.connection.empty()) w.fields += "Connection: " + std::string{e.connection} + "\r\n";
  return "HTTP/1." + std::to_string(e.version % 10) + " " + w.status + "\r\n" + w.fields +
         "Content-Length: " + std::to_string(w.body.size()) + "\r\n\r\n" + (e.body ? w.body : "");
}

// Puts raw into the parser up to the end of the header, or of the whole
// message, dropping what was used; input that runs out first ends as the case
// says.
beast::error_code feed(RequestParser& parser, std::string_view& raw, bool wholeMessage,
                       beast::error_code ending) {
  beast::error_code ec;
  raw.remove_prefix(parser.put(boost::asio::buffer(raw.data(), raw.size()), ec));
  if (ec && ec != http::error::need_more) return ec;
  if (wholeMessage ? parser.is_done() : parser.is_header_done()) return {};
  if (ending) return ending;
  if (!parser.got_some()) return http::error::end_of_stream;
  parser.put_eof(ec);
  return ec;
}

// The reply the rules give to raw bytes, read in the session's stages.
std::string replyTo(const Case& c) {
  std::string_view raw = c.request;
  RequestParser parser;
  beast::error_code ec = feed(parser, raw, false, c.ending);
  auto ruling = ruleOnHeader(ec, parser);
  std::optional<Response> reply;
  if (auto* now = std::get_if<Response>(&ruling)) reply = std::move(*now);
  if (auto* next = std::get_if<ReadBody>(&ruling)) {
    if (!parser.is_done() && !(ec = parser.limitBody())) {
      parser.eager(true);
      ec = feed(parser, raw, true, c.ending);
    }
    reply = ruleAfterBody(ec, parser, next->target, c.acceptedHost);
  }
  if (!reply) return "";
  std::ostringstream out;
  out << *reply;
  return out.str();
}

const std::string kHostField = "Host: localhost:8765\r\n";
const std::string kOverDrain(kBodyDrainLimit + 1, 'a');

std::string get(std::string_view target, std::string_view fields = kHostField) {
  return "GET " + std::string{target} + " HTTP/1.1\r\n" + std::string{fields} + "\r\n";
}
std::string post(std::string_view fields, std::string_view body) {
  return "POST / HTTP/1.1\r\n" + kHostField + std::string{fields} + "\r\n" + std::string{body};
}
std::string chunked(const std::string& data) {
  std::ostringstream hex;
  hex << std::hex << data.size();
  return hex.str() + "\r\n" + data + "\r\n0\r\n\r\n";
}

const Case kCases[] = {
    // A header that cannot be read.
    {"no request line", "GARBAGE\r\n\r\n", {Kind::badRequest}},
    {"field without a colon", get("/", kHostField + "Bad Header\r\n"), {Kind::badRequest}},
    {"two different Content-Lengths", post("Content-Length: 0\r\nContent-Length: 3\r\n", "abc"), {Kind::badRequest}},
    {"HTTP/1.2", "GET / HTTP/1.2\r\n" + kHostField + "\r\n", {Kind::badVersion}},
    {"HTTP/2 connection preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", {Kind::badVersion}},
    {"header over the size limit", get("/", kHostField + "X-Big: " + std::string(kHeaderSizeLimit, 'a') + "\r\n"), {Kind::tooLarge}},
    {"field too long for Beast to store", get("/", kHostField + "X-Long: " + std::string(1 << 16, 'a') + "\r\n"), {Kind::tooLarge}},
    {"field name too long for Beast to store", get("/", kHostField + "X" + std::string(1 << 16, 'a') + ": b\r\n"), {Kind::tooLarge}},
    {"nothing sent", "", {Kind::none}},
    {"half a header, then the peer leaves", "GET / HTTP/1.1\r\nHost: loc", {Kind::none}},
    {"half a header, then the read limit", "GET / HTTP/1.1\r\nHost: loc", {Kind::none}, kHost, beast::error::timeout},
    // Judged on the header alone.
    {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", {Kind::badRequest}},
    {"two Host fields", get("/", kHostField + kHostField), {Kind::badRequest}},
    {"two Host fields on HTTP/1.0", "GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", {Kind::badRequest}},
    {"two Host fields to HEAD: no body", "HEAD / HTTP/1.1\r\n" + kHostField + kHostField + "\r\n", {Kind::badRequest, {}, 11, false}},
    {"bad escape", get("/%g0"), {Kind::badRequest}},
    {"escape cut short", get("/%4"), {Kind::badRequest}},
    {"lone percent sign", get("/%"), {Kind::badRequest}},
    {"target that is no path", get("index.html"), {Kind::badRequest}},
    {"authority alone", get("localhost:8765"), {Kind::badRequest}},
    {"coding other than chunked", post("Transfer-Encoding: gzip\r\n", ""), {Kind::notImplemented}},
    {"chunked before another coding", post("Transfer-Encoding: chunked, gzip\r\n", "0\r\n\r\n"), {Kind::notImplemented}},
    {"OPTIONS *", "OPTIONS * HTTP/1.1\r\n" + kHostField + "\r\n", {Kind::options}},
    {"OPTIONS * on HTTP/1.0", "OPTIONS * HTTP/1.0\r\n\r\n", {Kind::options, {}, 10}},
    {"OPTIONS * with a body, left unread", "OPTIONS * HTTP/1.1\r\n" + kHostField + "Content-Length: 3\r\n\r\nabc", {Kind::options, "close"}},
    {"asterisk with another method", get("*"), {Kind::notFound}},
    // After the body: the page or 404.
    {"GET /", get("/"), {Kind::page}},
    {"query aside", get("/?date=2024-03-09"), {Kind::page}},
    {"bad escape inside the query", get("/?a=1&b=%zz"), {Kind::page}},
    {"HTTP/1.0", "GET / HTTP/1.0\r\n" + kHostField + "\r\n", {Kind::page, {}, 10}},
    {"HTTP/1.0 kept alive", "GET / HTTP/1.0\r\n" + kHostField + "Connection: keep-alive\r\n\r\n", {Kind::page, "keep-alive", 10}},
    {"Connection: close", get("/", kHostField + "Connection: close\r\n"), {Kind::page, "close"}},
    {"absolute target names the host", get("http://localhost:8765/", "Host: elsewhere\r\n"), {Kind::page}},
    {"absolute target with userinfo and query", get("http://user@localhost:8765/?x"), {Kind::page}},
    {"scheme in upper case", get("HTTP://localhost:8765/"), {Kind::page}},
    {"userinfo before another host", get("http://localhost:8765@evil.example/"), {Kind::notFound}},
    {"absolute target to another host", get("http://127.0.0.1:8765/"), {Kind::notFound}},
    {"absolute target without a path", get("http://localhost:8765"), {Kind::notFound}},
    {"loopback address as Host", get("/", "Host: 127.0.0.1:8765\r\n"), {Kind::notFound}},
    {"Host in upper case", get("/", "Host: LOCALHOST:8765\r\n"), {Kind::notFound}},
    {"Host without port", get("/", "Host: localhost\r\n"), {Kind::notFound}},
    {"Host with a trailing dot", get("/", "Host: localhost.:8765\r\n"), {Kind::notFound}},
    {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", {Kind::notFound, {}, 10}},
    {"the accepted host follows the port", get("/", "Host: localhost:40001\r\n"), {Kind::page}, "localhost:40001"},
    {"HEAD: no body", "HEAD / HTTP/1.1\r\n" + kHostField + "\r\n", {Kind::notFound, {}, 11, false}},
    {"POST", post("Content-Length: 0\r\n", ""), {Kind::notFound}},
    {"method in lower case", "get / HTTP/1.1\r\n" + kHostField + "\r\n", {Kind::notFound}},
    {"page icon", get("/favicon.ico"), {Kind::notFound}},
    {"file name", get("/index.html"), {Kind::notFound}},
    {"double slash", get("//"), {Kind::notFound}},
    {"encoded slash decodes to //", get("/%2F"), {Kind::notFound}},
    {"404 on HTTP/1.0 kept alive", "GET /x HTTP/1.0\r\n" + kHostField + "Connection: keep-alive\r\n\r\n", {Kind::notFound, "keep-alive", 10}},
    // Bodies: drained up to the limit, else left unread and the connection closed.
    {"body drained", post("Content-Length: 3\r\n", "abc"), {Kind::notFound}},
    {"chunked body drained", post("Transfer-Encoding: chunked\r\n", chunked("abc")), {Kind::notFound}},
    {"body at the drain limit", post("Content-Length: " + std::to_string(kBodyDrainLimit) + "\r\n", kOverDrain.substr(1)), {Kind::notFound}},
    {"body announced over the drain limit", post("Content-Length: " + std::to_string(kOverDrain.size()) + "\r\n", "a"), {Kind::notFound, "close"}},
    {"chunked body over the drain limit", post("Transfer-Encoding: chunked\r\n", chunked(kOverDrain)), {Kind::notFound, "close"}},
    {"page with its body over the drain limit", get("/", kHostField + "Content-Length: 999999\r\n"), {Kind::page, "close"}},
    {"malformed chunk", post("Transfer-Encoding: chunked\r\n", "zz\r\nabc\r\n0\r\n\r\n"), {Kind::none}},
    {"body cut short", post("Content-Length: 10\r\n", "abc"), {Kind::none}},
    {"body cut by the write limit", post("Content-Length: 10\r\n", "abc"), {Kind::none}, kHost, beast::error::timeout},
};

TEST(RequestRules, EachRequestGetsItsReplyByteForByte) {
  for (const Case& c : kCases) {
    const std::string actual = replyTo(c);
    const std::string expected = wire(c.reply);
    const auto header = [](const std::string& s) { return s.substr(0, s.find("\r\n\r\n")); };
    EXPECT_EQ(header(actual), header(expected)) << c.name;
    EXPECT_TRUE(actual == expected) << c.name << ": body differs";
  }
}

}  // namespace
}  // namespace wayloom
