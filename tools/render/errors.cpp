/*
 * Turns errno values into words and checks both the C++ and the C layer of standard output.
 */
#include "tools/render/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace render {

std::string error_text(int error)
{
    if (error == 0) return "the system gave no reason";
    return std::strerror(error);
}

std::string standard_output_error()
{
    // Cleared first, so that an older, unrelated error is not reported as the reason.
    errno = 0;
    std::cout.flush();
    const bool stream_failed = !std::cout;
    const bool flush_failed = std::fflush(stdout) != 0;
    const int error = errno;
    if (!stream_failed && !flush_failed && std::ferror(stdout) == 0) return "";
    return error_text(error);
}

} // namespace render
