/*
 * Runs a table of request targets through parseRequestTarget and checks whether a value comes
 * back, then the host and path it holds. Rejected targets end their row early, because there is no
 * value to read.
 */
#include "request_target.hpp"

#include <gtest/gtest.h>

namespace wayloom {
namespace {

struct Case {
  const char* target;
  bool valid;
  const char* host;
  const char* path;
};

// The port stays in the host but user info is dropped, and "/%2f" decodes to "//" with both
// slashes kept.
const Case kCases[] = {
    {"/", true, "", "/"},
    {"/?a=1&b=%zz", true, "", "/"},  // the query is never decoded
    {"/a%20b", true, "", "/a b"},
    {"/%2f", true, "", "//"},
    {"http://localhost:8765/?x", true, "localhost:8765", "/"},
    {"http://user@localhost:8765/", true, "localhost:8765", "/"},
    {"HTTP://LOCALHOST:8765", true, "LOCALHOST:8765", ""},
    {"*", true, "", "*"},
    {"/%", false, "", ""},
    {"/%4", false, "", ""},
    {"/%g0", false, "", ""},
    {"index.html", false, "", ""},
    {"localhost:8765", false, "", ""},
    {"", false, "", ""},
};

TEST(ParseRequestTarget, SplitsHostAndDecodedPath) {
  for (const Case& c : kCases) {
    const auto parsed = parseRequestTarget(c.target);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.target;
    if (!parsed) continue;
    EXPECT_EQ(parsed->host, c.host) << c.target;
    EXPECT_EQ(parsed->path, c.path) << c.target;
  }
}

}  // namespace
}  // namespace wayloom
