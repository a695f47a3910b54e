// Loading a module file and calling its entry, as the host does.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "standin/standin.h"

namespace standin {

bool load_module(const std::string &path, std::string *error)
{
    using entry = void (*)(void *);
#ifdef _WIN32
    // The path is UTF-8; Windows keeps paths in UTF-16.
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()))));
    HMODULE handle = LoadLibraryW(wide.c_str());
    if (handle == nullptr) {
        if (error) *error = "cannot open " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    auto ext_main = reinterpret_cast<entry>(reinterpret_cast<void *>(GetProcAddress(handle, "ext_main")));
#else
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error) *error = dlerror();
        return false;
    }
    auto ext_main = reinterpret_cast<entry>(dlsym(handle, "ext_main"));
#endif
    if (ext_main == nullptr) {
        if (error) *error = path + " has no entry ext_main";
        return false;
    }
    ext_main(nullptr);
    return true;
}

} // namespace standin
