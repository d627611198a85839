/*
 * Passes parsed requests to answerBeforeHandler, which either returns a finished reply or returns
 * nothing so that the request goes on to the handler. The tests check which of the two happens,
 * the status, and whether the connection stays open afterwards.
 */
#include "request_parsing.hpp"
#include "server_replies.hpp"

namespace wayloom {
namespace {

struct Case {
  const char* name;
  const char* request;
  int status;  // 0: the request goes on to the handler
};

// HTTP/1.0 may leave out the host but may not send two. A transfer coding passes only with chunked
// last, so "chunked, gzip" gets 501.
const Case kCases[] = {
    {"ordinary request", "GET /x HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", 0},
    {"HTTP/1.0 needs no host", "GET / HTTP/1.0\r\n\r\n", 0},
    {"HTTP/1.1 without host", "GET / HTTP/1.1\r\n\r\n", 400},
    {"two host headers", "GET / HTTP/1.1\r\nHost: localhost:8765\r\nHost: localhost:8765\r\n\r\n", 400},
    {"two host headers on HTTP/1.0", "GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400},
    {"bad percent escape", "GET /%zz HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", 400},
    {"target that is no path", "GET index.html HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", 400},
    {"body coded without chunked last",
     "POST / HTTP/1.1\r\nHost: localhost:8765\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
    {"chunked before another coding",
     "POST / HTTP/1.1\r\nHost: localhost:8765\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", 501},
    {"chunked body", "POST / HTTP/1.1\r\nHost: localhost:8765\r\nTransfer-Encoding: chunked\r\n\r\n", 0},
    {"server-wide OPTIONS", "OPTIONS * HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", 200},
    {"asterisk with another method", "GET * HTTP/1.1\r\nHost: localhost:8765\r\n\r\n", 0},
};

TEST(AnswerBeforeHandler, RepliesLikeGoNetHttp) {
  for (const Case& c : kCases) {
    const auto reply = answerBeforeHandler(parseRequest(c.request));
    // An empty reply counts as 0, which matches the rows meant for the handler.
    EXPECT_EQ(reply ? reply->result_int() : 0, c.status) << c.name;
    // Error replies must close the connection; the 200 for OPTIONS is exempt and is checked below.
    if (reply && c.status != 200) EXPECT_FALSE(reply->keep_alive()) << c.name;
  }
}

TEST(AnswerBeforeHandler, ServerWideOptionsHasAnEmptyBodyAndKeepsTheConnection) {
  const auto reply = answerBeforeHandler(parseRequest("OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body().size(), 0u);
  EXPECT_TRUE(reply->keep_alive());
}

}  // namespace
}  // namespace wayloom
