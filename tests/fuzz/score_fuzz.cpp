// The renderer's score parser and its JSON reader, from the fuzzer's bytes.
//
// The bytes are read as a score; a score that reads has every dictionary of
// its "setdictionary" lines made into a host dictionary and written back,
// and the text that comes back must read as the same dictionary. The bytes
// are also checked as one JSON text on their own. A mistake must come out
// as a ScoreError or a problem text, never as a crash or another exception.
//
// Scores that name a "file" input are left out: they would read whatever
// file the bytes name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/standin.h"
#include "tools/render/json.h"
#include "tools/render/score.h"

namespace {

[[noreturn]] void broken(const std::string &what)
{
    std::fprintf(stderr, "score_fuzz: %s\n", what.c_str());
    std::abort();
}

void round_trip(const std::string &json)
{
    if (!render::dictionary_json_problem(json).empty()) return;
    quor_dictionary *d = render::dictionary_from_json(json);
    const std::string written = render::dictionary_json(d);
    object_free(d);
    if (!render::dictionary_json_problem(written).empty()) broken("a written dictionary does not read: " + written);
    quor_dictionary *again = render::dictionary_from_json(written);
    const std::string rewritten = render::dictionary_json(again);
    object_free(again);
    if (rewritten != written) broken("a dictionary changed on its way back: " + written + " then " + rewritten);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    if (text.find("file") != std::string::npos) return 0;

    round_trip(text);
    try {
        const render::Score score = render::parse_score(text, "fuzz.score");
        for (const render::Event &e : score.events)
            if (e.action == render::Action::setdictionary) round_trip(e.text);
    } catch (const render::ScoreError &) {
    }
    return 0;
}
