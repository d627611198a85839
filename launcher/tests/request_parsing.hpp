#pragma once

#include "serve_page.hpp"

#include <gtest/gtest.h>
#include <string_view>

namespace wayloom {

// Parses raw request bytes the way the server does, so cases read as wire text.
inline Request parseRequest(std::string_view raw) {
  http::request_parser<http::string_body> parser;
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(raw.data(), raw.size()), ec);
  EXPECT_FALSE(ec) << ec.message() << " in " << raw;
  return parser.release();
}

}  // namespace wayloom
