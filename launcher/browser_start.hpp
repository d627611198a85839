#pragma once

#include <string>
#include <system_error>

namespace wayloom {

// Starts the desktop's default browser on url without waiting for it: the
// opener gets the null device on all three standard streams and inherits the
// environment and working directory. Returns the failure, if any.
std::error_code startBrowser(const std::string& url);

}  // namespace wayloom
