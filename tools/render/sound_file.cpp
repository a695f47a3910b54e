#include "tools/render/sound_file.h"

#ifdef LANEPICK_HAVE_SNDFILE

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tools/render/platform.h"

namespace render {

namespace {

// The file at path opened to write. On Windows the program creates it, so
// that a console event can remove it while it is open; libsndfile closes
// the file's handle, whether it fails or not.
SNDFILE *open_wav_file(const std::string &path, SF_INFO *info)
{
#ifdef _WIN32
    const int descriptor = create_file(path);
    return descriptor < 0 ? nullptr : sf_open_fd(descriptor, SFM_WRITE, info, SF_TRUE);
#else
    return sf_open(path.c_str(), SFM_WRITE, info);
#endif
}

void blank_peak_chunk(char *header, int64_t size)
{
    for (int64_t at = 12; at + 8 <= size;) {
        const auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(header[at + 4 + i])); };
        const int64_t length = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        if (std::memcmp(header + at, "data", 4) == 0) return;
        if (std::memcmp(header + at, "PEAK", 4) == 0 && at + 8 + length <= size) {
            std::memcpy(header + at, "JUNK", 4);
            std::memset(header + at + 8, 0, static_cast<size_t>(length));
        }
        at += 8 + length + length % 2;
    }
}

} // namespace

SNDFILE *open_to_read(const std::string &path, SF_INFO *info)
{
#ifdef _WIN32
    // sf_open would read the path in the system's code page.
    return sf_wchar_open(to_path(path).c_str(), SFM_READ, info);
#else
    return sf_open(path.c_str(), SFM_READ, info);
#endif
}

SNDFILE *open_wav(const WavTarget &target, double rate, int file_format)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = file_format;
    SNDFILE *file = target.device != nullptr ? sf_open_virtual(target.device, SFM_WRITE, &info, target.user)
                                             : open_wav_file(target.path, &info);
    if (file == nullptr) throw std::runtime_error("cannot write " + target.name + ": " + sf_strerror(nullptr));
    // The PEAK chunk of float files carries the time of writing: without
    // it the same score gives the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_set_string(file, SF_STR_SOFTWARE, software);
    // Integer samples beyond full scale are clipped rather than wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return file;
}

int bytes_per_frame(SampleFormat format)
{
    switch (format) {
    case SampleFormat::f64: return 8;
    case SampleFormat::f32: return 4;
    case SampleFormat::s24: return 3;
    case SampleFormat::s16: return 2;
    }
    return 4;
}

SF_VIRTUAL_IO VirtualFile::device()
{
    SF_VIRTUAL_IO v{};
    v.get_filelen = [](void *self) -> sf_count_t { return static_cast<VirtualFile *>(self)->length_; };
    v.seek = [](sf_count_t offset, int whence, void *self) -> sf_count_t {
        auto *f = static_cast<VirtualFile *>(self);
        f->position_ = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->position_ + offset : f->length_ + offset;
        return f->position_;
    };
    v.read = [](void *, sf_count_t, void *) -> sf_count_t { return 0; };
    v.write = [](const void *data, sf_count_t count, void *self) -> sf_count_t {
        auto *f = static_cast<VirtualFile *>(self);
        f->take(static_cast<const char *>(data), count);
        f->position_ += count;
        f->length_ = std::max(f->length_, f->position_);
        return count;
    };
    v.tell = [](void *self) -> sf_count_t { return static_cast<VirtualFile *>(self)->position_; };
    return v;
}

const char *without_peak(const char *data, int64_t count, int64_t position, std::vector<char> &copy)
{
    if (position != 0) return data;
    copy.assign(data, data + count);
    blank_peak_chunk(copy.data(), count);
    return copy.data();
}

} // namespace render

#endif
