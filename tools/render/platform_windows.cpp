// The Windows side of platform.h: paths and the command line in UTF-16, and
// the console events that end the program.
#include "tools/render/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace render {

namespace {

// Text that is not UTF-8 is read in the system's code page, as the names in
// a score saved as "ANSI" are meant.
std::wstring wide(const std::string &text)
{
    const int size = static_cast<int>(text.size());
    UINT code_page = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    if (n == 0 && size > 0) {
        code_page = CP_ACP;
        flags = 0;
        n = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(code_page, flags, text.data(), size, out.data(), n);
    return out;
}

std::string utf8(const wchar_t *text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(n, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EINVAL;
    }
}

// The files to remove on a console event, and the lock that a handler takes
// for good: once it has it, no file is made or put in place any more.
struct Files {
    Files() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::vector<std::string> paths;
};

Files &files()
{
    static Files f;
    return f;
}

class Locked {
public:
    Locked() { EnterCriticalSection(&files().lock); }
    ~Locked() { LeaveCriticalSection(&files().lock); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

UINT console_code_page = 0; // the console's own, while the program prints UTF-8 there

void restore_console_code_page()
{
    if (console_code_page != 0) SetConsoleOutputCP(console_code_page);
}

// Every console event ends a console program: Ctrl+C, Ctrl+Break, the
// console closing, logoff and shutdown. The handler runs on a thread of its
// own while the program goes on, so it may wait for a commit to end.
BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT &&
        event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    EnterCriticalSection(&files().lock); // never left
    for (const std::string &path : files().paths) DeleteFileW(wide(path).c_str());
    restore_console_code_page();
    // At once, as a signal ends a POSIX program: the main thread may hold a
    // lock of the C run-time that an orderly exit would wait for.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

DWORD WINAPI console_event_thread(void *event)
{
    return on_console_event(static_cast<DWORD>(reinterpret_cast<uintptr_t>(event)));
}

// For the tests: LANEPICK_RENDER_TEST_CONSOLE_EVENT names an event to raise
// once the first output file is open. Ctrl+C goes through the console; the
// others cannot be raised by a program, so the handler is run on a thread
// of its own as the system runs it. The render waits for the event to end it.
void raise_test_console_event()
{
    static bool raised = false;
    const char *name = std::getenv("LANEPICK_RENDER_TEST_CONSOLE_EVENT");
    if (raised || name == nullptr) return;
    raised = true;
    const std::pair<const char *, DWORD> events[] = {{"ctrl-c", CTRL_C_EVENT},
                                                     {"ctrl-break", CTRL_BREAK_EVENT},
                                                     {"close", CTRL_CLOSE_EVENT},
                                                     {"logoff", CTRL_LOGOFF_EVENT},
                                                     {"shutdown", CTRL_SHUTDOWN_EVENT}};
    for (const auto &[event_name, event] : events) {
        if (std::strcmp(name, event_name) != 0) continue;
        const bool sent = event == CTRL_C_EVENT
                              ? GenerateConsoleCtrlEvent(event, 0) != 0
                              : CreateThread(nullptr, 0, console_event_thread,
                                             reinterpret_cast<void *>(uintptr_t{event}), 0, nullptr) != nullptr;
        if (!sent) std::fprintf(stderr, "lanepick-render: cannot raise %s (error %lu)\n", name, GetLastError());
        Sleep(10000);
        return;
    }
}

bool registered(const std::string &path)
{
    Locked locked;
    return std::find(files().paths.begin(), files().paths.end(), path) != files().paths.end();
}

} // namespace

std::vector<std::string> utf8_arguments(int argc, wchar_t **argv)
{
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.push_back(utf8(argv[i]));
    const UINT before = GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        console_code_page = before;
        std::atexit(restore_console_code_page);
    }
    return words;
}

std::filesystem::path to_path(const std::string &text)
{
    return wide(text);
}

int create_file(const std::string &path)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        Locked locked;
        file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0)
        CloseHandle(file);
    else if (registered(path))
        raise_test_console_event();
    return descriptor;
}

std::FILE *open_file(const std::string &path, const char *mode)
{
    if (std::strchr(mode, 'w') == nullptr) return _wfopen(wide(path).c_str(), wide(mode).c_str());
    const int descriptor = create_file(path);
    if (descriptor < 0) return nullptr;
    std::FILE *file = _fdopen(descriptor, mode);
    if (file == nullptr) _close(descriptor);
    return file;
}

std::string device_name(const std::string &path)
{
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2); // a drive's current folder: "C:nul.wav"
    name = name.substr(0, name.find('.'));
    name.erase(name.find_last_not_of(' ') + 1);
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
        return name;
    const bool port = name.starts_with("COM") || name.starts_with("LPT");
    const std::string number = port ? name.substr(3) : "";
    // A digit, or a superscript one, two or three in UTF-8.
    if ((number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0]))) || number == "\xC2\xB9" ||
        number == "\xC2\xB2" || number == "\xC2\xB3")
        return name;
    return "";
}

std::string module_problem(const std::string &module, const std::string &error, bool defaulted)
{
    std::error_code ignored;
    const std::filesystem::path file = to_path(module);
    if (std::filesystem::exists(file, ignored)) return "cannot load the module " + module + ": " + error;
    if (!defaulted) return "cannot load the module " + module + ": there is no such file";
    return "no module file: " + file.filename().string() + " belongs in " + file.parent_path().parent_path().string() +
           ", the folder above the renderer's, as the package keeps it; --module names another";
}

void remove_when_interrupted(const std::string &path)
{
    static const bool caught = SetConsoleCtrlHandler(on_console_event, TRUE);
    (void)caught;
    Locked locked;
    files().paths.push_back(path);
}

void keep_when_interrupted(const std::string &path)
{
    Locked locked;
    std::vector<std::string> &paths = files().paths;
    const auto at = std::find(paths.begin(), paths.end(), path);
    if (at != paths.end()) paths.erase(at);
}

InterruptsHeld::InterruptsHeld()
{
    EnterCriticalSection(&files().lock);
}

InterruptsHeld::~InterruptsHeld()
{
    LeaveCriticalSection(&files().lock);
}

} // namespace render
