#include "request_target.hpp"

#include <algorithm>
#include <cctype>

namespace wayloom {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = hexValue(s[i + 1]);
    const int lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// "scheme:" as URLs define it: a letter, then letters, digits, '+', '-', '.'.
std::size_t schemeLength(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  const auto end = std::find_if(s.begin(), s.end(), [](char c) {
    return !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
  });
  return end != s.end() && *end == ':' ? static_cast<std::size_t>(end - s.begin()) : 0;
}

}  // namespace

std::optional<RequestTarget> parseRequestTarget(std::string_view target) {
  std::string_view rest = target.substr(0, target.find('?'));
  std::string host;
  // "*" names the server itself; it is only ever a path, never the page's.
  if (rest == "*") return RequestTarget{{}, "*"};
  if (rest.empty() || rest[0] != '/') {
    const std::size_t scheme = schemeLength(rest);
    if (scheme == 0 || rest.substr(scheme, 3) != "://") return std::nullopt;
    rest.remove_prefix(scheme + 3);
    const std::size_t authorityEnd = std::min(rest.find('/'), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    // Userinfo is not part of the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
      authority.remove_prefix(at + 1);
    host = authority;
    rest.remove_prefix(authorityEnd);
  }
  auto path = percentDecode(rest);
  if (!path) return std::nullopt;
  return RequestTarget{std::move(host), std::move(*path)};
}

}  // namespace wayloom
