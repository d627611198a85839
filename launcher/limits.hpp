#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace wayloom {

// What one connection may take, in time and in bytes.

// A client has this long to send a request's header: from accept for the
// first request, from its first byte for each later one.
inline constexpr std::chrono::seconds kHeaderReadLimit{3};
// Once a request's header is in, its body (if read) and its reply must pass
// within this long.
inline constexpr std::chrono::seconds kWriteLimit{10};
// The request line and header fields together; a larger header gets 431.
inline constexpr std::size_t kHeaderSizeLimit = 1 << 20;
// A body up to this size is read and dropped so the connection can carry the
// next request; a larger one ends the connection after the reply.
inline constexpr std::uint64_t kBodyDrainLimit = 256 * 1024;
// After a closing reply, unread input is drained this long so the peer gets
// the reply before a reset.
inline constexpr std::chrono::milliseconds kLingerLimit{500};

}  // namespace wayloom
