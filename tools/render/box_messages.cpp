/*
 * Prints a two-part help list by joining the host's description of the class with a fixed table of
 * summaries. The description decides which names appear and what arguments they show, while the
 * table only adds the words beside them. Methods whose sole argument code is QUOR_ARG_DIRECT are
 * held back for the second part, since a score reaches them through other actions.
 */
#include "tools/render/box_messages.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tools/render/options.h"

namespace render {

namespace {

// One line on what a message or attribute of the box does.
std::string message_summary(const std::string &name)
{
    // Messages, attributes and direct calls share this one table, keyed by the registered name. A
    // name without an entry is still listed, with an empty summary, so a newly registered method
    // needs a line here to be explained.
    static const std::map<std::string, std::string> summaries = {
        {"int", "selects input N; 0 turns the output off"},
        {"float", "selects the input given by F truncated toward zero"},
        {"bang", "selects the next input, after the last input 1 again"},
        {"next", "the same as bang"},
        {"set", "set IN OUT GAIN: one connection entry, input IN + 1 counted from 0; no notification"},
        {"ramptime", "crossfade length in milliseconds; 0 switches at once"},
        {"ramp", "a second name for ramptime"},
        {"stepmode", "with a control signal, each change steps one input on (0 off, other values on)"},
        {"curve", "crossfade curve: 0 linear (below 0 too), 1 equal power (above 1 too)"},
        {"dsp64", "DSP setup, as score actions \"dsp on\", \"control on|off\" and \"channels N\" make it run"},
        {"assist", "\"assist inlet|outlet K\": the text of an inlet or outlet, on the log"},
        {"getconnections", "\"getconnections\": the connection dictionary, on the log"},
        {"setdictionary", "\"setdictionary JSON\": the routing from a connection dictionary"},
        {"refpagename", "\"refpagename\": the reference page's name, on the log"},
        {"inputchanged", "\"channels N\" (mcs.lanepick~): a new channel count on the multichannel inlet"},
    };
    auto found = summaries.find(name);
    return found == summaries.end() ? "" : found->second;
}

} // namespace

int list_messages()
{
    const char *classes[] = {"lanepick~"};
    for (const char *name : classes) {
        // The description is empty when the class is not registered; the result of fail then
        // becomes the exit status.
        std::optional<standin::ClassDescription> c = standin::describe_class("box", name);
        if (!c) return fail(std::string("the module registers no class ") + name);
        std::printf("messages of %s and mcs.%s, as a score sends them with \"at TIME ...\":\n", name, name);
        for (const standin::MethodDescription &m : c->methods) {
            // The whole code list is compared, so a method with QUOR_ARG_DIRECT among other codes
            // stays in this part and shows that code as "?".
            if (m.codes == std::vector<int>{QUOR_ARG_DIRECT}) continue;
            std::string form = m.name;
            // Each code adds one word in order: "int" with the single code QUOR_ARG_INT becomes
            // "int INT", and a method without codes keeps its bare name.
            for (int code : m.codes)
                form += code == QUOR_ARG_INT     ? " INT"
                        : code == QUOR_ARG_FLOAT ? " FLOAT"
                        : code == QUOR_ARG_LIST  ? " ARGS..."
                                                 : " ?";
            std::printf("  %-20s %s\n", form.c_str(), message_summary(m.name).c_str());
        }
        for (const standin::AttributeDescription &a : c->attributes)
            std::printf("  %-20s %s\n", (a.name + " VALUE").c_str(), message_summary(a.name).c_str());
        std::printf("calls the host makes itself, as score actions:\n");
        for (const standin::MethodDescription &m : c->methods)
            if (m.codes == std::vector<int>{QUOR_ARG_DIRECT})
                std::printf("  %-20s %s\n", m.name.c_str(), message_summary(m.name).c_str());
    }
    return 0;
}

} // namespace render
