#pragma once

#include "error.hpp"

#include <optional>

namespace wayloom {

// Opens the listener on 127.0.0.1:8765, starts the browser on the page,
// prints where it is, and serves until accepting fails for good. Returns the
// failure; nothing when serving ended without one.
std::optional<Error> run();

}  // namespace wayloom
