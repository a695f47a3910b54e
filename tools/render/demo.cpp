// The built-in demonstration score.
#include "tools/render/score.h"

namespace render {

namespace {

// Four tones with 50 ms crossfades every half second, one change landing in
// the middle of a fade, then a stretch of signal control in step mode that ends in silence.
constexpr const char *demo_text = R"(box lanepick~ 4 1 @ramptime 50
rate 48000
length 4 s
input 1 sine 220 0.3
input 2 sine 277.18 0.3
input 3 sine 329.63 0.3
input 4 sine 440 0.3
# a control signal that changes every 250 ms from 2 s on
control steps 250 ms 0 0 0 0 0 0 0 0 1 2 1 2 1 2 0
at 0 s control off
at 0.5 s int 2
at 1 s int 3
at 1.025 s int 4          # half way through the fade from 2 to 3
at 1.5 s int 1
at 2 s stepmode 1
at 2 s control on         # each change steps one input on; the 0 at 3.5 s fades out
)";

} // namespace

Score demo_score()
{
    return parse_score(demo_text, "demo");
}

} // namespace render
