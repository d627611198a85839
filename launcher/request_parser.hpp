#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <limits>

namespace wayloom {

// Beast 1.74's request parser, except that a header field too long for
// Beast's 16-bit field offsets is refused as over the header limit. Beast
// itself throws std::length_error there, from inside the read, which would
// end the whole program (later Beast versions refuse it the same way).
class RequestParser : public boost::beast::http::request_parser<boost::beast::http::string_body> {
 private:
  void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                     boost::beast::string_view value, boost::beast::error_code& ec) override {
    constexpr std::size_t kLongest = std::numeric_limits<std::uint16_t>::max() - 2;
    if (nameText.size() > kLongest || value.size() > kLongest) {
      ec = boost::beast::http::error::header_limit;
      return;
    }
    get().insert(name, nameText, value);
  }
};

}  // namespace wayloom
