/*
 * Feeds raw request text through parseRequest into servePage and checks the status, headers and
 * body of the reply. The accepted host is an argument of servePage, so the tests can vary it apart
 * from the request. The helpers turn a Response into plain strings and pairs, which the tests
 * compare with literals or with the page file read from disk at run time.
 */
#include "request_parsing.hpp"
#include "serve_page.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wayloom {
namespace {

constexpr std::string_view kHost = "localhost:8765";

struct Case {
  const char* name;
  const char* request;
  bool servesPage;
};

const Case kCases[] = {
    {"plain GET of /", "GET / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", true},
    {"query does not matter", "GET /?date=2024-03-09 HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", true},
    {"HTTP/1.0", "GET / HTTP/1.0\r\nHost: localhost:8765\r\n\r\n", true},
    {"absolute target names the host", "GET http://localhost:8765/ HTTP/1.1\r\nHost: elsewhere\r\n\r\n", true},
    {"absolute target to another host", "GET http://127.0.0.1:8765/ HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"absolute target without a path", "GET http://localhost:8765 HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"loopback address as host", "GET / HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n\r\n", false},
    {"host in upper case", "GET / HTTP/1.1\r\nHost: LOCALHOST:8765\r\n\r\n", false},
    {"host without port", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", false},
    {"host with trailing dot", "GET / HTTP/1.1\r\nHost: localhost.:8765\r\n\r\n", false},
    {"HTTP/1.0 without host", "GET / HTTP/1.0\r\n\r\n", false},
    {"HEAD", "HEAD / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"POST", "POST / HTTP/1.1\r\nHost: localhost:8765\r\nContent-Length: 0\r\n\r\n", false},
    {"method in lower case", "get / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"page icon", "GET /favicon.ico HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"file name", "GET /index.html HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"double slash", "GET // HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
    {"encoded slash decodes to //", "GET /%2F HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", false},
};

std::string viewerPage() {
  // Binary mode stops line ends from being translated, which would upset the byte comparison. If
  // the file can't be opened, the result is an empty string and no error is raised here.
  std::ifstream file{VIEWER_PAGE_PATH, std::ios::binary};
  return {std::istreambuf_iterator<char>{file}, {}};
}

// Keeps the fields in the order they are iterated, with names as spelled and repeats included, so
// comparing the result also checks order and letter case.
std::vector<std::pair<std::string, std::string>> headersOf(const Response& response) {
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& field : response)
    headers.emplace_back(std::string{field.name_string()}, std::string{field.value()});
  return headers;
}

std::string bodyOf(const Response& response) {
  // Passing the size copies the whole body, even if it holds null bytes.
  return {response.body().data(), response.body().size()};
}

TEST(ServePage, ServesThePageOnlyForGetOfRootAtTheAcceptedHost) {
  for (const Case& c : kCases) {
    const Response response = servePage(parseRequest(c.request), kHost);
    EXPECT_EQ(response.result_int(), c.servesPage ? 200 : 404) << c.name;
  }
}

TEST(ServePage, PageReplyCarriesTheFileBytesAndThreeHeadersInOrder) {
  const Response response = servePage(parseRequest(kCases[0].request), kHost);
  const decltype(headersOf(response)) expected = {
      {"Content-Type", "text/html; charset=utf-8"},
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"}};
  EXPECT_EQ(headersOf(response), expected);
  const std::string body = bodyOf(response);
  // The sizes are compared first so that a mismatch shows two numbers. The contents go through
  // EXPECT_TRUE because EXPECT_EQ would print both pages on failure.
  EXPECT_EQ(body.size(), viewerPage().size());
  EXPECT_TRUE(body == viewerPage()) << "embedded page differs from viewer/index.html";
}

TEST(ServePage, NotFoundReplyIsPlainTextWithoutCacheControl) {
  const Response response =
      servePage(parseRequest("GET /x HTTP/1.1\r\nHost: localhost:8765\r\n\r\n"), kHost);
  const decltype(headersOf(response)) expected = {
      {"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}};
  EXPECT_EQ(headersOf(response), expected);
  EXPECT_EQ(bodyOf(response), "404 page not found\n");
}

TEST(ServePage, AcceptedHostFollowsTheServedPort) {
  // One request gets both answers: 200 when port 40001 is the accepted one, 404 when it is 8765.
  const auto request = parseRequest("GET / HTTP/1.1\r\nHost: localhost:40001\r\n\r\n");
  EXPECT_EQ(servePage(request, "localhost:40001").result_int(), 200);
  EXPECT_EQ(servePage(request, kHost).result_int(), 404);
}

}  // namespace
}  // namespace wayloom
