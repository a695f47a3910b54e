#include "tools/render/progress.h"

#include <cstdio>

#include "tools/render/test_hooks.h"

namespace render {

namespace {

// A render shorter than this shows no line. Tests set it through
// LANEPICK_TEST_PROGRESS_DELAY_MS, so that a short render shows one.
std::chrono::milliseconds first_delay()
{
    return std::chrono::milliseconds(test_number("LANEPICK_TEST_PROGRESS_DELAY_MS", 1000));
}

} // namespace

Progress::Progress(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()), delay_(first_delay())
{
}

std::function<void(int64_t, int64_t)> Progress::reporter(std::string what)
{
    if (!shown_) return {};
    return [this, what](int64_t done, int64_t total) {
        auto now = std::chrono::steady_clock::now();
        if (now - start_ < delay_ || now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
        std::fprintf(stderr, "\r%s: %3d%%   ", what.c_str(), percent);
        std::fflush(stderr);
        drawn_ = true;
    };
}

void Progress::clear()
{
    if (!drawn_) return;
    std::fprintf(stderr, "\r%60s\r", "");
    std::fflush(stderr);
    drawn_ = false;
}

} // namespace render
