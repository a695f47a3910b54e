// A short demonstration on the stand-in host: loads the module built beside
// this program, creates a box of three constant inputs, crossfades between
// them and prints what the host saw.
#include <cstdio>
#include <filesystem>
#include <string>

#include "standin/standin.h"

namespace {

// An argv0 without a directory has an empty parent path, so the result is then the bare file name;
// "bin/lanepick-demo" gives "bin/lanepick~.so" outside Windows.
std::string module_beside(const char *argv0)
{
#ifdef _WIN32
    const char *name = "lanepick~.qpl64";
#else
    const char *name = "lanepick~.so";
#endif
    return (std::filesystem::path(argv0).parent_path() / name).string();
}

} // namespace

// The box keeps its state from row to row, so the order of the messages and of the vector calls
// decides what each row shows.
int main(int argc, char **argv)
{
    std::string path = argc > 1 ? argv[1] : module_beside(argv[0]);
    std::string error;
    if (!standin::load_module(path, &error)) {
        std::fprintf(stderr, "lanepick-demo: %s\n", error.c_str());
        return 1;
    }
    const char *text = "lanepick~ 3 1 @ramptime 0.1";
    void *box = standin::box_new(text);
    if (box == nullptr) {
        std::fprintf(stderr, "lanepick-demo: the host could not create \"%s\"\n", text);
        return 1;
    }
    std::printf("created \"%s\"\n", text);

    const double rate = 40000.0;  // 4 samples per 0.1 ms
    // A 4-sample fade ends within one 8-sample vector, so the row after a message shows the whole
    // change.
    const int frames = 8;
    standin::set_dsp_state(true);
    standin::DspChain chain;
    // Inlet 0, the control inlet, gets no signal here. The three inputs therefore start at inlet
    // 1, which is why the lambda below writes to 1 + k.
    chain.add(box, {0, 1, 1, 1});
    chain.build(rate, frames);
    auto vector = [&](const char *what) {
        const double levels[] = {1.0, 0.5, 0.25};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < frames; ++i) chain.input(box, 1 + k)[i] = levels[k];
        chain.tick(frames);
        std::printf("%-22s", what);
        for (int i = 0; i < frames; ++i) std::printf(" %.4f", chain.output(box)[i]);
        std::printf("\n");
    };
    std::printf("inputs 1.0, 0.5 and 0.25; %g Hz, ramptime 0.1 ms, %d samples a vector\n", rate, frames);
    vector("input 1");
    standin::box_send(box, "int 2");
    vector("int 2: fade 1 -> 2");
    standin::box_send(box, "int 3");
    vector("int 3: fade 2 -> 3");
    // Sent before int 0, so that the output switches off at once instead of fading.
    standin::box_send(box, "ramp 0");
    standin::box_send(box, "int 0");
    vector("ramp 0, int 0: off");
    std::printf("\"connectionschanged\" notifications: %zu\n",
                standin::notification_count(box, "connectionschanged"));
    standin::set_dsp_state(false);
    standin::box_free(box);
    return 0;
}
