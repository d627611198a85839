#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wayloom {

// What a request line's target names: the host of an absolute-form target
// (empty for origin form) and the percent-decoded path without the query.
struct RequestTarget {
  std::string host;
  std::string path;
};

// Returns nothing when the target is malformed (the request gets a 400).
std::optional<RequestTarget> parseRequestTarget(std::string_view target);

}  // namespace wayloom
