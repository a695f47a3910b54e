// "lanepick-render --messages": what the box takes, from what its class
// registered with the host.
#pragma once

namespace render {

// Prints the list on standard output; the module must be loaded. Returns
// the exit status.
int list_messages();

} // namespace render
