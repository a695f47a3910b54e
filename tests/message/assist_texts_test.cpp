// The texts that describe each inlet and the outlet.
#include <cstring>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;

namespace {

// Asks boxes for their help texts through the host's assist call and compares them word for word.
// The assist helper hands over a buffer longer than the host's and filled with a marker, so a text
// that runs too far shows up as a changed byte. The tests cover both box forms, a selection
// changed after creation, and kinds that are neither inlet nor outlet.
class AssistTexts : public lanepick_test::HostTest {
protected:
    static std::string assist(lanepick_object *x, int32_t kind, int32_t index)
    {
        char text[QUOR_ASSIST_TEXT_SIZE + 8];
        std::memset(text, '#', sizeof text);
        // Ends the string inside the array even if the call writes no terminator of its own.
        text[sizeof text - 1] = '\0';
        standin::box_assist(x, kind, index, text);
        EXPECT_EQ(text[QUOR_ASSIST_TEXT_SIZE], '#') << "no more than the host's 49 bytes are written";
        return text;
    }
};

TEST_F(AssistTexts, EveryInletAndTheOutletDescribeThemselves)
{
    // At 48 characters plus the terminator this text fills the 49 bytes exactly, so even one more
    // character would not fit.
    constexpr const char *control = "(int/signal) Turns Input Off or Routes to Output";
    struct Row {
        const char *box;
        int32_t kind;
        int32_t index;
        const char *text;
    };
    // An inlet reads Open when its index equals the selection, so selection 0 leaves them all
    // Closed. The outlet's text ignores the index, and the variant's single input inlet ignores
    // the selection.
    const Row rows[] = {
        {"lanepick~ 4 2", QUOR_ASSIST_INLET, 0, control},
        {"lanepick~ 4 2", QUOR_ASSIST_INLET, 2, "(signal) Input 2 (Open)"},
        {"lanepick~ 4 2", QUOR_ASSIST_INLET, 3, "(signal) Input 3 (Closed)"},
        {"lanepick~ 4 0", QUOR_ASSIST_INLET, 1, "(signal) Input 1 (Closed)"},
        {"lanepick~ 4 0", QUOR_ASSIST_INLET, 4, "(signal) Input 4 (Closed)"},
        {"lanepick~ 1024 1024", QUOR_ASSIST_INLET, 1024, "(signal) Input 1024 (Open)"},
        {"lanepick~ 4 2", QUOR_ASSIST_OUTLET, 0, "(signal) Output"},
        {"lanepick~ 4 2", QUOR_ASSIST_OUTLET, 7, "(signal) Output"},
        {"mcs.lanepick~ 4 1", QUOR_ASSIST_INLET, 0, control},
        {"mcs.lanepick~ 4 1", QUOR_ASSIST_INLET, 1, "(multi-channel signal) Inputs"},
        {"mcs.lanepick~ 4 0", QUOR_ASSIST_INLET, 1, "(multi-channel signal) Inputs"},
        {"mcs.lanepick~ 4 1", QUOR_ASSIST_OUTLET, 0, "(signal) Output"},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        EXPECT_EQ(assist(box.get(), row.kind, row.index), row.text)
            << row.box << ", kind " << row.kind << ", index " << row.index;
    }
}

TEST_F(AssistTexts, FollowTheSelectionWhenAsked)
{
    Box box = make_box("lanepick~ 3 1");
    EXPECT_EQ(assist(box.get(), QUOR_ASSIST_INLET, 1), "(signal) Input 1 (Open)");
    standin::box_send(box.get(), "int 3");
    EXPECT_EQ(assist(box.get(), QUOR_ASSIST_INLET, 1), "(signal) Input 1 (Closed)");
    EXPECT_EQ(assist(box.get(), QUOR_ASSIST_INLET, 3), "(signal) Input 3 (Open)");
}

TEST_F(AssistTexts, AnotherKindLeavesTheBufferAlone)
{
    Box box = make_box("lanepick~ 3 1");
    // None of these values is the inlet or outlet kind, and the buffer is refilled for each, so a
    // write is pinned to the kind that caused it.
    for (int32_t kind : {0, 3, -1}) {
        char text[QUOR_ASSIST_TEXT_SIZE] = "untouched";
        standin::box_assist(box.get(), kind, 1, text);
        EXPECT_STREQ(text, "untouched") << "kind " << kind;
    }
}

} // namespace
