#pragma once

#include <cstddef>
#include <string_view>

namespace wayloom {

// The viewer page as built into the program (see embed_page.cmake).
extern const unsigned char kPageBytes[];
extern const std::size_t kPageSize;

inline std::string_view pageBytes() {
  return {reinterpret_cast<const char*>(kPageBytes), kPageSize};
}

}  // namespace wayloom
