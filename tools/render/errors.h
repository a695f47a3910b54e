// Failures of the system's calls in words, and the check of what went to
// standard output.
#pragma once

#include <string>

namespace render {

// The system's words for errno value error; a fixed text when it gave none,
// so that a failure never reads "Success".
std::string error_text(int error);

// Flushes standard output. Why something written there did not get out,
// or "" when all of it did.
std::string standard_output_error();

} // namespace render
