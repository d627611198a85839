// Start-up: open the listener, start the browser, say where the viewer is and
// serve. A failure that ends the program is printed here, and only here.
#include "browser_start.hpp"
#include "error.hpp"
#include "listener.hpp"

#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace wayloom {
namespace {

constexpr unsigned short kPort = 8765;
constexpr const char* kAddress = "http://localhost:8765/";

// Everything the launcher prints is UTF-8, the system's error texts included
// (BOOST_SYSTEM_USE_UTF8 on Windows). A Windows console shows bytes in its own
// code page unless told otherwise; elsewhere the terminal already expects UTF-8.
void useUtf8Console() {
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
}

// Opens the listener on 127.0.0.1:8765, starts the browser on the page,
// prints where it is, and serves until accepting fails for good. Returns the
// failure; nothing when serving ended without one.
std::optional<Error> run() {
  boost::asio::io_context io{1};
  // Closed by its destructor on every way out of run.
  boost::asio::ip::tcp::acceptor listener{io};
  if (auto failure = openListener(listener, kPort))
    return wrap("cannot open local port 8765", *failure);

  // The browser may ask before serving starts; its request waits in the
  // listener's backlog. Without a browser the user still gets the address.
  if (const std::error_code browserFailure = startBrowser(kAddress)) std::cout << kAddress << "\n";
  std::cout << "Wayloom: " << kAddress << "\n"
            << "Close this window to stop the viewer." << std::endl;
  return acceptConnections(io, listener, kPort);
}

}  // namespace
}  // namespace wayloom

int main() {
  wayloom::useUtf8Console();
  const auto failure = wayloom::run();
  if (!failure) return 0;
  std::cerr << failure->text << std::endl;
  // Keeps a console window opened from the desktop readable until Enter.
  std::cout << "Press Enter to exit." << std::endl;
  std::string ignored;
  std::getline(std::cin, ignored);
  return 1;
}
