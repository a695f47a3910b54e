/*
 * Reads the environment afresh at each call, to let a test pause the process at a named point or
 * replace a number.
 */
#include "tools/render/test_hooks.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace render {

void test_stop(const char *point)
{
#ifdef _WIN32
    (void)point;
#else
    const char *wanted = std::getenv("LANEPICK_RENDER_TEST_STOP");
    if (wanted != nullptr && std::strcmp(wanted, point) == 0) std::raise(SIGSTOP);
#endif
}

int64_t test_number(const char *name, int64_t fallback)
{
    const char *text = std::getenv(name);
    // An empty value counts as unset.
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoll(text, nullptr, 10);
}

} // namespace render
