#pragma once

#include <filesystem>
#include <optional>

namespace wayloom {

// Finds an executable named `name` along a PATH-style list, trying absolute
// entries only: the current directory and relative entries are never
// searched, so a program dropped next to the user's files is not run.
std::optional<std::filesystem::path> findOnPath(const std::filesystem::path::string_type& pathList,
                                                const std::filesystem::path& name);

}  // namespace wayloom
