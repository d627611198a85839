#include "browser_start.hpp"

#include "path_lookup.hpp"

#include <cstdlib>
#include <windows.h>

namespace wayloom {
namespace {

std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// The null device, inheritable so that it can become the child's stdio.
HANDLE openNullDevice() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inheritable, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::error_code startBrowser(const std::string& url) {
  const wchar_t* pathList = _wgetenv(L"PATH");
  const auto program = findOnPath(pathList ? pathList : L"", L"rundll32.exe");
  if (!program) return std::make_error_code(std::errc::no_such_file_or_directory);

  HANDLE null = openNullDevice();
  if (null == INVALID_HANDLE_VALUE) return lastError();

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = null;

  // The address is plain ASCII, so widening it byte by byte is exact.
  std::wstring commandLine = L"\"" + program->wstring() + L"\" url.dll,FileProtocolHandler " +
                             std::wstring(url.begin(), url.end());
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program->c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      DETACHED_PROCESS, nullptr, nullptr, &startup, &process);
  const std::error_code result = started ? std::error_code{} : lastError();
  CloseHandle(null);
  // Never waited for: dropping the handles lets the child run on its own.
  if (started) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return result;
}

}  // namespace wayloom
