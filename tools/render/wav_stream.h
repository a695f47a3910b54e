// A .wav written to standard output, which may be a pipe.
#pragma once

#ifdef LANEPICK_HAVE_SNDFILE

#include <cstdint>
#include <memory>

#include "tools/render/output.h"

namespace render {

// A writer of standard output: the .wav of a render of exactly frames
// frames, in the same bytes as that file, without seeking. Throws
// std::runtime_error.
std::unique_ptr<SampleWriter> open_wav_stream(double rate, SampleFormat format, int64_t frames);

} // namespace render

#endif
