/*
 * Walks the list from left to right and returns the first absolute entry that holds a runnable
 * file of the given name.
 */
#include "path_lookup.hpp"

#include <algorithm>

namespace wayloom {
namespace fs = std::filesystem;
namespace {

#ifdef _WIN32
constexpr fs::path::value_type kSeparator = L';';
#else
constexpr fs::path::value_type kSeparator = ':';
#endif

bool isRunnable(const fs::path& candidate) {
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec)) return false;
#ifdef _WIN32
  return true;
#else
  const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // One execute bit for anyone is enough; whether this user may run the file is not checked.
  return (fs::status(candidate, ec).permissions() & exec) != fs::perms::none;
#endif
}

}  // namespace

std::optional<fs::path> findOnPath(const fs::path::string_type& pathList, const fs::path& name) {
  std::size_t start = 0;
  // With "/bin:/usr/bin" (13 characters) start goes 0, 5, 14 and the loop ends. An empty entry is
  // not absolute, so it is skipped.
  while (start <= pathList.size()) {
    const std::size_t end = std::min(pathList.find(kSeparator, start), pathList.size());
    const fs::path entry{pathList.substr(start, end - start)};
    if (entry.is_absolute() && isRunnable(entry / name)) return entry / name;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace wayloom
