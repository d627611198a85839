#include "listener.hpp"

#include <gtest/gtest.h>

namespace wayloom {
namespace {

using boost::asio::ip::tcp;

TEST(Listener, SecondListenerOnALivePortFailsWithAMatchableCause) {
  boost::asio::io_context io;
  tcp::acceptor first{io};
  ASSERT_FALSE(openListener(first, 0));
  const unsigned short port = first.local_endpoint().port();
  EXPECT_EQ(first.local_endpoint().address().to_string(), "127.0.0.1");

  tcp::acceptor second{io};
  const auto failure = openListener(second, port);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, std::errc::address_in_use);
  EXPECT_EQ(failure->text.rfind("listen tcp4 127.0.0.1:" + std::to_string(port) + ": bind: ", 0), 0u)
      << failure->text;
  EXPECT_FALSE(second.is_open());

  const Error wrapped = wrap("cannot open local port", *failure);
  EXPECT_EQ(wrapped.code, std::errc::address_in_use);
  EXPECT_EQ(wrapped.text, "cannot open local port: " + failure->text);
}

}  // namespace
}  // namespace wayloom
