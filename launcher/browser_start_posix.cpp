/*
 * Launches the desktop's opener program with the URL as its only argument and returns as soon as
 * the spawn call does. The opener is looked up on PATH first, so a missing one is reported before
 * any process state changes. A spawn failure comes back as an error code, while what the opener
 * does afterwards is not observed.
 */
#include "browser_start.hpp"

#include "path_lookup.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace wayloom {
namespace {

#ifdef __APPLE__
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

// posix_spawn's own objects, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

std::error_code startBrowser(const std::string& url) {
  const char* pathList = std::getenv("PATH");
  const auto opener = findOnPath(pathList ? pathList : "", kOpener);
  if (!opener) return std::make_error_code(std::errc::no_such_file_or_directory);

  // The opener is never waited for; with SIGCHLD ignored the kernel reaps it,
  // so it leaves no zombie. It gets the default disposition back.
  std::signal(SIGCHLD, SIG_IGN);
  SpawnSetup setup;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGCHLD);
  // The signal set takes effect only with the flag set on the next line. An ignored signal stays
  // ignored across exec, so without both the opener could not collect its own children's exit
  // statuses.
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);

  const std::string program = opener->string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t child;
  // posix_spawn returns the error number itself instead of setting errno, so the result is used
  // directly.
  if (const int err = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv, environ))
    return {err, std::generic_category()};
  return {};
}

}  // namespace wayloom
