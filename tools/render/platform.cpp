// Operating-system specifics.
#include "tools/render/platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "tools/render/test_hooks.h"

#ifdef _WIN32
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

#ifdef _WIN32
bool standard_output_is(const std::string &path)
{
    BY_HANDLE_FILE_INFORMATION out{}, file{};
    if (!GetFileInformationByHandle(GetStdHandle(STD_OUTPUT_HANDLE), &out)) return false;
    HANDLE h = CreateFileW(to_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(h, &file);
    CloseHandle(h);
    return known && out.dwVolumeSerialNumber == file.dwVolumeSerialNumber &&
           out.nFileIndexHigh == file.nFileIndexHigh && out.nFileIndexLow == file.nFileIndexLow;
}
#else
bool standard_output_is(const std::string &path)
{
    struct stat out {
    }, file{};
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &file) == 0 && out.st_dev == file.st_dev &&
           out.st_ino == file.st_ino;
}
#endif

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

// What each caught signal did before the handler (the default), restored
// to end the program as the signal would have without it.
struct sigaction before_catching[NSIG];

// Faults of the program itself cannot wait for the renames: the faulting
// instruction or abort() would only come back.
bool can_wait(int signal_number)
{
    for (int fault : {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS})
        if (signal_number == fault) return false;
    return true;
}

// A fault raised by an instruction (not sent) comes back when the handler
// returns, under the disposition restored.
bool raised_by_instruction(int signal_number, const siginfo_t *info)
{
    return !can_wait(signal_number) && signal_number != SIGABRT && info != nullptr && info->si_code > 0;
}

void end_as_interrupted(int signal_number, bool returns = false)
{
    remove_interrupted_files();
    sigaction(signal_number, &before_catching[signal_number], nullptr);
    if (!returns) raise(signal_number);
}

extern "C" void on_interrupt(int signal_number, siginfo_t *info, void *)
{
    if (interrupts_held.load() > 0 && can_wait(signal_number)) {
        interrupt_pending.store(signal_number);
        return;
    }
    end_as_interrupted(signal_number, raised_by_instruction(signal_number, info));
}

// Every signal whose default action ends the program; SIGKILL cannot be caught.
std::vector<int> ending_signals()
{
    std::vector<int> signals{SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,  SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,  SIGXCPU, SIGXFSZ,
                             SIGPROF, SIGSYS,  SIGPOLL, SIGPWR,  SIGSTKFLT, SIGVTALRM};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

void catch_interrupts()
{
    for (int signal_number : ending_signals()) {
        struct sigaction action {};
        action.sa_sigaction = on_interrupt;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        // Another signal waits while the files are removed.
        sigfillset(&action.sa_mask);
        // A signal the command was started to ignore stays ignored, and one
        // that a sanitizer or profiler already handles stays theirs.
        struct sigaction &before = before_catching[signal_number];
        if (sigaction(signal_number, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
            before.sa_handler != SIG_DFL)
            continue;
        sigaction(signal_number, &action, nullptr);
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

#endif

#ifdef _WIN32
namespace {

// A mutex named after the folder's full path, as Windows spells the same
// folder alike in every process (letters compared in upper case).
std::wstring folder_mutex_name(const std::string &folder)
{
    std::wstring path = std::filesystem::absolute(to_path(folder)).lexically_normal().wstring();
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (wchar_t c : path) hash = (hash ^ static_cast<uint64_t>(towupper(c))) * 1099511628211ull;
    return L"Local\\lanepick-render-" + std::to_wstring(hash);
}

} // namespace

FolderLocks::FolderLocks(const std::vector<std::string> &folders)
{
    std::vector<std::wstring> names;
    for (const std::string &folder : folders) names.push_back(folder_mutex_name(folder));
    // Taken in one order by every command, so that two never wait for each other.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::wstring &name : names) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) continue;
        if (WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT) {
            test_stop("lock-wait");
            WaitForSingleObject(mutex, INFINITE);
        }
        held_.push_back(reinterpret_cast<intptr_t>(mutex));
    }
}

FolderLocks::~FolderLocks()
{
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        ReleaseMutex(reinterpret_cast<HANDLE>(*it));
        CloseHandle(reinterpret_cast<HANDLE>(*it));
    }
}
#else
FolderLocks::FolderLocks(const std::vector<std::string> &folders)
{
    // The folder itself is locked, so that no lock file is left behind.
    std::vector<std::pair<std::pair<dev_t, ino_t>, int>> opened;
    for (const std::string &folder : folders) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status {};
        if (fd < 0) continue;
        if (fstat(fd, &status) != 0) {
            close(fd);
            continue;
        }
        opened.push_back({{status.st_dev, status.st_ino}, fd});
    }
    // Taken in one order by every command, so that two never wait for each other.
    std::sort(opened.begin(), opened.end());
    for (size_t i = 0; i < opened.size(); ++i) {
        const int fd = opened[i].second;
        if (i > 0 && opened[i].first == opened[i - 1].first) {
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            test_stop("lock-wait");
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
        }
        held_.push_back(fd);
    }
}

FolderLocks::~FolderLocks()
{
    for (intptr_t fd : held_) close(static_cast<int>(fd));
}
#endif

#ifndef _WIN32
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
