// Operating-system specifics.
#include "tools/render/platform.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace render {

namespace {

// The folder of the running program (argv0 when the system cannot say).
std::string program_folder(const char *argv0)
{
#ifdef _WIN32
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(sizeof buffer / sizeof buffer[0]));
    if (n > 0 && n < sizeof buffer / sizeof buffer[0]) return std::filesystem::path(buffer).parent_path().string();
#else
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path().string();
#endif
    return std::filesystem::absolute(std::filesystem::path(argv0)).parent_path().string();
}

} // namespace

std::string default_module_file(const char *argv0)
{
#ifdef _WIN32
    const char *name = "lanepick~.qpl64";
#else
    const char *name = "lanepick~.so";
#endif
    const std::filesystem::path folder = program_folder(argv0);
    const std::filesystem::path beside = folder / name;
    const std::filesystem::path installed = folder / LANEPICK_INSTALLED_MODULE_FOLDER / name;
    const std::filesystem::path above = folder.parent_path() / name;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside.string();
    if (std::filesystem::exists(installed, error)) return installed.lexically_normal().string();
    if (std::filesystem::is_regular_file(above, error)) return above.string();
    return beside.string();
}

bool stderr_is_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void binary_stdout()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

} // namespace render
