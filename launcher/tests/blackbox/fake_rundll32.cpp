// Stands in for Windows' rundll32.exe when the black-box suite runs the
// Windows launcher: appends its arguments, joined by blanks, as one line to
// opened.txt in its working directory (inherited from the launcher), the way
// the suite's fake xdg-open records them with echo.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + utf8(argv[i]);
  line += '\n';
  std::FILE* log = _wfopen(L"opened.txt", L"ab");
  if (!log) return 2;
  const bool written = std::fwrite(line.data(), 1, line.size(), log) == line.size();
  return std::fclose(log) == 0 && written ? 0 : 3;
}
