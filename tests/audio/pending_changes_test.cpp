// What several selection changes between two vectors do when the perform
// routine takes them.
#include <vector>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;
using lanepick_test::Rig;

namespace {

class ChangesBetweenVectors : public lanepick_test::HostTest {};

// Several changes between two vectors give what they give arriving one after
// the other at the first sample of the next vector.
TEST_F(ChangesBetweenVectors, ApplyInOrderAtTheNextVector)
{
    Box box = make_box("lanepick~ 3 1 @ramptime 0.1");
    Rig rig(box.get(), 3, 40000.0, 16);
    rig.tick(16);
    standin::box_send(box.get(), "int 2");
    standin::box_send(box.get(), "int 3");
    const std::vector<double> out = rig.tick(16);

    // By hand: two starts of 4 samples at the same sample. Slot 0 fades out
    // from 1, slot 1 goes in and straight back out from 0, slot 2 fades in.
    const double a = 1.0, c = 1.0 / 3;
    const double expected[] = {a, 0.75 * a + 0.25 * c, 0.5 * a + 0.5 * c, 0.25 * a + 0.75 * c, c};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(lanepick_test::same_bits(out[i], expected[i])) << "sample " << i;
    EXPECT_EQ(box->audio_selected, 3);
}

TEST_F(ChangesBetweenVectors, AFloodOfChangesEndsOnTheLatest)
{
    Box box = make_box("lanepick~ 8 1 @ramptime 0.1");
    Rig rig(box.get(), 8, 40000.0, 64);
    rig.tick(64);
    for (int i = 0; i < 500; ++i) standin::box_send(box.get(), i % 2 == 0 ? "int 5" : "int 6");
    standin::box_send(box.get(), "int 7");
    rig.tick(64);
    rig.tick(64); // ramps of 4 samples are long over, however many started
    const std::vector<double> out = rig.tick(64);
    EXPECT_EQ(box->audio_selected, 7);
    for (double v : out) EXPECT_EQ(v, 1.0 / 7);
}

} // namespace
