// The numbers lanepick~ reads from its creation arguments and from "set",
// with what 0 does in each place. The box takes no word among them: the Pd
// external gives these to the bridge, which says in Pd's console what a box
// ignored or read as 0, and the renderer refuses a score by the same words.
#pragma once

#include "hostbase/arguments.h"

namespace lanepick_forms {

inline const hostbase::NumberList creation = {
    "", {{"the input count", "gives the box 1 input"}, {"the input selected at first", "selects no input"}}};

inline const hostbase::NumberList set = {
    "set", {{"IN", "names input 1"}, {"OUT", "names the output"}, {"GAIN", "turns the output off"}}};

} // namespace lanepick_forms
