#pragma once

#include <string>
#include <system_error>

namespace wayloom {

// A failure as a value: the code stays matchable (for example against
// std::errc::address_in_use) while the text gathers context on its way up.
struct Error {
  std::error_code code;
  std::string text;
};

inline Error wrap(const std::string& context, const Error& cause) {
  return {cause.code, context + ": " + cause.text};
}

}  // namespace wayloom
