// What the renderer's sound files share through libsndfile: a file opened
// to read, a file opened to write with every setting its bytes depend on,
// and the virtual files through which a writer sees what libsndfile writes.
#pragma once

#ifdef LANEPICK_HAVE_SNDFILE

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/output.h"

namespace render {

// The name every sound file written carries as its software, so that a
// later run knows the file is its own to replace.
constexpr const char *software = "lanepick-render";

// The sound file at path opened to read, its path taken as UTF-8 on every
// platform; null when libsndfile cannot open it (sf_strerror(nullptr) says why).
SNDFILE *open_to_read(const std::string &path, SF_INFO *info);

// Where a sound file goes: a file by its path, or a device of libsndfile's virtual I/O.
struct WavTarget {
    std::string name; // for messages
    std::string path;
    SF_VIRTUAL_IO *device = nullptr;
    void *user = nullptr;
};

// Opens a sound file of libsndfile's format with every setting its header
// depends on: a file, a virtual file and standard output give the same
// bytes because all come through here. Throws std::runtime_error.
SNDFILE *open_wav(const WavTarget &target, double rate, int file_format);

int bytes_per_frame(SampleFormat format);

// A file of libsndfile's virtual I/O that keeps only where it stands and
// how long it is; what becomes of the bytes written is the subclass's.
class VirtualFile {
public:
    virtual ~VirtualFile() = default;

protected:
    // The device, for sf_open_virtual with this as its user data.
    static SF_VIRTUAL_IO device();
    // Takes count bytes written at position_.
    virtual void take(const char *data, int64_t count) = 0;

    int64_t position_ = 0, length_ = 0;
};

// The count bytes at data that libsndfile writes at position, with the PEAK
// chunk blanked when they are the header at the start of the file: in copy
// then. libsndfile gives every RF64 float file a PEAK chunk with the time of
// writing, which no setting turns off: it becomes a JUNK chunk of zeros,
// which readers skip, so that the same score gives the same bytes and the
// header written before the samples claims no peak.
const char *without_peak(const char *data, int64_t count, int64_t position, std::vector<char> &copy);

} // namespace render

#endif
