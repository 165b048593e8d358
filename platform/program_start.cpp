#include "platform/program_start.h"

#include <cstddef>
#include <new>

#ifdef _WIN32
#include <windows.h>
// windows.h first: the shell header needs its types.
#include <shellapi.h>

#include "platform/wide_text.h"
#endif

ProgramStart::~ProgramStart() {
#ifdef _WIN32
  if (previous_output_code_page != 0) SetConsoleOutputCP(previous_output_code_page);
#endif
}

int start_program(int argc, char** argv, ProgramStart& start) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  // Without a console (output to a file or a pipe) there is nothing to set: the bytes go out
  // as they are.
  const UINT code_page = GetConsoleOutputCP();
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    start.previous_output_code_page = code_page;
  }

  int count = 0;
  LPWSTR* const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return -1;
  try {
    start.texts.clear();
    for (int i = 1; i < count; ++i)
      start.texts.push_back(narrow(wide[i]));
  } catch (const std::bad_alloc&) {
    LocalFree(wide);
    return -1;
  }
  LocalFree(wide);
  try {
    start.pointers.clear();
    for (const std::string& text : start.texts)
      start.pointers.push_back(text.c_str());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  start.arguments = std::span<const char* const>(start.pointers);
  return 0;
#else
  start.arguments = argc > 1
                        ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
                        : std::span<const char* const>();
  return 0;
#endif
}
