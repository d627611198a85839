#include "console.hpp"
#include "run.hpp"

#include <iostream>
#include <string>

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
