#include "run.hpp"

#include "browser_start.hpp"
#include "listener.hpp"
#include "page_server.hpp"

#include <iostream>

namespace wayloom {
namespace {

constexpr unsigned short kPort = 8765;
constexpr const char* kAddress = "http://localhost:8765/";

}  // namespace

std::optional<Error> run() {
  boost::asio::io_context io{1};
  // Closed by its destructor on every way out of run.
  boost::asio::ip::tcp::acceptor listener{io};
  if (auto failure = openListener(listener, kPort))
    return wrap("cannot open local port 8765", *failure);

  // The browser may ask before serving starts; its request waits in the
  // listener's backlog.
  if (startBrowser(kAddress)) std::cout << kAddress << "\n";
  std::cout << "Wayloom: " << kAddress << "\n"
            << "Close this window to stop the viewer." << std::endl;
  return servePages(io, listener, kPort);
}

}  // namespace wayloom
