// Operating-system specifics.
#include "tools/render/platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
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
    return std::filesystem::absolute(to_path(argv0)).parent_path().string();
}

} // namespace

std::string default_module_file(const char *argv0)
{
#ifdef _WIN32
    const char *name = "lanepick~.qpl64";
#else
    const char *name = "lanepick~.so";
#endif
    const std::filesystem::path folder = to_path(program_folder(argv0));
    const std::filesystem::path beside = folder / name;
    const std::filesystem::path installed = folder / LANEPICK_INSTALLED_MODULE_FOLDER / name;
    const std::filesystem::path above = folder.parent_path() / name;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside.string();
    if (std::filesystem::exists(installed, error)) return installed.lexically_normal().string();
    if (std::filesystem::is_regular_file(above, error)) return above.string();
    return beside.string();
}

#ifndef _WIN32
std::string module_problem(const std::string &module, const std::string &error, bool)
{
    return "cannot load the module " + module + ": " + error;
}

std::filesystem::path to_path(const std::string &text)
{
    return text;
}

std::FILE *open_file(const std::string &path, const char *mode)
{
    return std::fopen(path.c_str(), mode);
}
#endif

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

// Windows has its own in platform_windows.cpp: a console event comes on a
// thread of its own, which may wait and take locks.
#ifndef _WIN32
namespace {

// The paths to remove, written before a slot is marked used, so that a
// handler reads only finished paths and calls nothing but unlink.
constexpr int interrupt_slots = 16;
constexpr size_t interrupt_path_size = 4096;
char interrupt_paths[interrupt_slots][interrupt_path_size];
std::atomic<bool> interrupt_used[interrupt_slots];
std::atomic<int> interrupts_held{0};
std::atomic<int> interrupt_pending{0};
std::mutex interrupt_slots_mutex; // between threads that register, never in a handler

void remove_interrupted_files()
{
    for (int i = 0; i < interrupt_slots; ++i)
        if (interrupt_used[i].load()) unlink(interrupt_paths[i]);
}

// Ends the program as the signal would have without the handler.
void end_as_interrupted(int signal_number)
{
    remove_interrupted_files();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

extern "C" void on_interrupt(int signal_number)
{
    if (interrupts_held.load() > 0) {
        interrupt_pending.store(signal_number);
        return;
    }
    end_as_interrupted(signal_number);
}

void catch_interrupts()
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {
        }, before{};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, &before);
        // A signal the command was started to ignore stays ignored.
        if (before.sa_handler == SIG_IGN) sigaction(signal_number, &before, nullptr);
    }
}

} // namespace

void remove_when_interrupted(const std::string &path)
{
    static std::once_flag caught;
    std::call_once(caught, catch_interrupts);
    if (path.size() >= interrupt_path_size) return;
    std::lock_guard<std::mutex> lock(interrupt_slots_mutex);
    for (int i = 0; i < interrupt_slots; ++i)
        if (!interrupt_used[i].load()) {
            std::memcpy(interrupt_paths[i], path.c_str(), path.size() + 1);
            interrupt_used[i].store(true);
            return;
        }
}

void keep_when_interrupted(const std::string &path)
{
    std::lock_guard<std::mutex> lock(interrupt_slots_mutex);
    for (int i = 0; i < interrupt_slots; ++i)
        if (interrupt_used[i].load() && path == interrupt_paths[i]) {
            interrupt_used[i].store(false);
            return;
        }
}

InterruptsHeld::InterruptsHeld()
{
    interrupts_held.fetch_add(1);
}

InterruptsHeld::~InterruptsHeld()
{
    if (interrupts_held.fetch_sub(1) != 1) return;
    if (const int signal_number = interrupt_pending.exchange(0)) end_as_interrupted(signal_number);
}
#endif

} // namespace render
