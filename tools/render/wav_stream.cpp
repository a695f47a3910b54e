// A .wav written to standard output, which may be a pipe. libsndfile
// writes no WAV to a pipe: it writes the header before the sizes in it are
// known and seeks back to mend it on closing, which a pipe cannot do. So the
// file is made twice: first of silence, into memory, for the final header
// and what follows the samples; then as the render runs, of which only the
// samples go out, in order, between the two. The bytes are those of the
// same render written to a file.
#include "tools/render/wav_stream.h"

#ifdef LANEPICK_HAVE_SNDFILE

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/errors.h"
#include "tools/render/sound_file.h"

namespace render {

namespace {

// The bytes of a .wav of frames silent frames, as libsndfile leaves them
// when it closes the file: the final header and whatever follows the
// samples. Only bytes other than 0 are kept, so that silence costs no memory.
class WavFrame : public VirtualFile {
public:
    WavFrame(double rate, SampleFormat format, int64_t frames)
    {
        SF_VIRTUAL_IO io = device();
        SNDFILE *file = open_wav({"standard output", "", &io, static_cast<VirtualFile *>(this)}, rate,
                                 sound_file_format(".wav", format, frames));
        std::vector<double> silence(65536, 0.0);
        for (int64_t done = 0; done < frames;) {
            const sf_count_t n = static_cast<sf_count_t>(std::min<int64_t>(frames - done, 65536));
            if (sf_writef_double(file, silence.data(), n) != n) break;
            done += n;
        }
        const std::string error = sf_strerror(file);
        // The header is written last, whole, at the start of the file.
        if (sf_close(file) != 0 || header_size_ == 0)
            throw std::runtime_error("cannot write standard output: " + error);
        data_end_ = header_size_ + frames * bytes_per_frame(format);
    }

    std::string header() const { return bytes(0, header_size_); }
    std::string trailer() const { return bytes(data_end_, length_); }
    int64_t data_start() const { return header_size_; }
    int64_t data_end() const { return data_end_; }

private:
    void take(const char *given, int64_t count) override
    {
        if (position_ == 0) header_size_ = count;
        const char *data = without_peak(given, count, position_, header_);
        kept_.erase(kept_.lower_bound(position_), kept_.lower_bound(position_ + count));
        for (int64_t i = 0; i < count; ++i)
            if (data[i] != 0) kept_[position_ + i] = data[i];
    }

    std::string bytes(int64_t from, int64_t to) const
    {
        std::string text(static_cast<size_t>(std::max<int64_t>(to - from, 0)), '\0');
        for (auto at = kept_.lower_bound(from); at != kept_.end() && at->first < to; ++at)
            text[static_cast<size_t>(at->first - from)] = at->second;
        return text;
    }

    std::map<int64_t, char> kept_; // the bytes other than 0, by offset
    std::vector<char> header_;     // as last written, its PEAK chunk blanked
    int64_t header_size_ = 0, data_end_ = 0;
};

// A .wav streamed to standard output: the final header of a file of the
// promised length first, then the samples as libsndfile writes them, then
// what follows them. What libsndfile writes at other places (the header it
// updates on closing) is already out.
class WavStream : public SampleWriter, VirtualFile {
public:
    WavStream(double rate, SampleFormat format, int64_t frames) : frame_(rate, format, frames), frames_(frames)
    {
        take_format(format);
        const std::string header = frame_.header();
        std::fwrite(header.data(), 1, header.size(), stdout);
        SF_VIRTUAL_IO io = device();
        file_ = open_wav({"standard output", "", &io, static_cast<VirtualFile *>(this)}, rate,
                         sound_file_format(".wav", format, frames));
        next_ = frame_.data_start();
    }
    ~WavStream() override
    {
        if (file_ != nullptr) sf_close(file_);
    }
    void close() override
    {
        const std::string error = sf_strerror(file_);
        const int closed = sf_close(file_);
        file_ = nullptr;
        if (written() != frames_ || next_ != frame_.data_end())
            throw std::runtime_error("cannot write standard output: the render gave " + std::to_string(written()) +
                                     " frame(s), not the " + std::to_string(frames_) + " its header promised");
        const std::string trailer = frame_.trailer();
        std::fwrite(trailer.data(), 1, trailer.size(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || failed_ || closed != 0)
            throw std::runtime_error("cannot write standard output: " + (closed != 0 ? error : error_text(errno)));
    }

protected:
    void put(const double *samples, size_t count) override
    {
        sf_count_t n = static_cast<sf_count_t>(count);
        if (sf_writef_double(file_, samples, n) != n) failed_ = true;
    }

private:
    // Only the samples go out now, and only in order.
    void take(const char *data, int64_t count) override
    {
        const int64_t from = std::max(position_, frame_.data_start());
        const int64_t to = std::min(position_ + count, frame_.data_end());
        if (from >= to) return;
        if (from != next_) failed_ = true;
        const size_t n = static_cast<size_t>(to - from);
        if (std::fwrite(data + (from - position_), 1, n, stdout) != n) failed_ = true;
        next_ = to;
    }

    WavFrame frame_;
    SNDFILE *file_ = nullptr;
    int64_t frames_;
    int64_t next_ = 0; // the offset of the next sample byte to go out
    bool failed_ = false;
};

} // namespace

std::unique_ptr<SampleWriter> open_wav_stream(double rate, SampleFormat format, int64_t frames)
{
    return std::make_unique<WavStream>(rate, format, frames);
}

} // namespace render

#endif
