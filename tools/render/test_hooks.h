// Settings that only the renderer's tests give, through the environment, to
// reach cases that would otherwise take gigabytes or a lucky race.
#pragma once

#include <cstdint>

namespace render {

// With LANEPICK_RENDER_TEST_STOP set to point, the program stops itself
// there (SIGSTOP) until it is continued, so that a test can run another
// command at exactly that point. Does nothing on Windows.
void test_stop(const char *point);

// The whole number in the environment variable name, or fallback when it is
// not set: a limit a test lowers.
int64_t test_number(const char *name, int64_t fallback);

} // namespace render
