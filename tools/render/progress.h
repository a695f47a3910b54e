// A progress line on the terminal for renders that take longer than a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace render {

class Progress {
public:
    explicit Progress(bool shown);
    ~Progress() { clear(); }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // A reporter for RenderOptions::progress, naming what runs; none when
    // the line is not shown.
    std::function<void(int64_t, int64_t)> reporter(std::string what);
    // Takes the line off the terminal, before anything else is said there.
    void clear();

private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_, last_{};
    std::chrono::milliseconds delay_;
};

} // namespace render
