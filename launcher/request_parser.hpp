#pragma once

#include "limits.hpp"

#include <boost/beast/http.hpp>
#include <cstdint>
#include <limits>
#include <string_view>

namespace wayloom {

namespace http = boost::beast::http;

// Beast 1.74's request parser with the launcher's limits, except that a
// header field too long for Beast's 16-bit field offsets is refused as over
// the header limit. Beast itself throws std::length_error there, from inside
// the read, which would end the whole program (later Beast versions refuse
// it the same way).
class RequestParser : public http::request_parser<http::string_body> {
 public:
  RequestParser() {
    header_limit(kHeaderSizeLimit);
    // Unlimited until the header is in, so a large Content-Length is seen as
    // a body to refuse after the reply rather than as a malformed request.
    // (Boost 1.74 compares boost::none as a zero limit, hence the largest value.)
    body_limit(std::numeric_limits<std::uint64_t>::max());
  }

  // Before the body is read: caps it at kBodyDrainLimit, and gives
  // body_limit at once when the header announces a longer one (Beast checks
  // Content-Length against the limit only while parsing the header).
  boost::beast::error_code limitBody() {
    const auto length = content_length();
    if (length && *length > kBodyDrainLimit) return http::error::body_limit;
    body_limit(kBodyDrainLimit);
    return {};
  }

 private:
  void on_field_impl(http::field name, boost::beast::string_view nameText,
                     boost::beast::string_view value, boost::beast::error_code& ec) override {
    constexpr std::size_t kLongest = std::numeric_limits<std::uint16_t>::max() - 2;
    if (nameText.size() > kLongest || value.size() > kLongest) {
      ec = http::error::header_limit;
      return;
    }
    get().insert(name, nameText, value);
  }
};

// Bodies are read (bounded) only to keep the connection in step.
using Request = RequestParser::value_type;

inline std::string_view asStd(boost::beast::string_view s) { return {s.data(), s.size()}; }

}  // namespace wayloom
