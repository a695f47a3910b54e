// The score's events in the order a render applies them. The repeats of an
// "every" line are made one at a time as the render reaches them, so that
// what a render holds does not grow with the number of repeats.
#pragma once

#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

#include "tools/render/score.h"

namespace render {

// The frame before whose vector an event at frame is applied: the next
// vector border, or the end of the render.
int64_t event_border(const Score &score, int64_t frame);

// Events by the border before which they apply; those that share a border
// in the order of their lines, the repeats of one line in time order.
class EventQueue {
public:
    explicit EventQueue(const Score &score);

    bool empty() const { return next_at_ == at_.size() && repeats_.empty(); }
    // The border of the next event; the queue must not be empty.
    int64_t border() const;
    // Takes the next event; the queue must not be empty.
    const Event &pop();

private:
    struct Cursor {
        int64_t border;
        int line;
        const Repeat *repeat;
        int64_t k; // the repeat it stands at
        bool operator>(const Cursor &o) const { return border != o.border ? border > o.border : line > o.line; }
    };
    std::pair<int64_t, int> at_cursor(uint32_t index) const; // border and line
    bool at_next() const;

    const Score &score_;
    std::vector<uint32_t> at_; // the "at" lines by border, then line
    size_t next_at_ = 0;
    std::priority_queue<Cursor, std::vector<Cursor>, std::greater<Cursor>> repeats_;
};

// Each line's event once, in file order, leaving out "every" lines with no
// repeat in the render; last is the frame of its last occurrence.
struct LineEvent {
    const Event *event;
    int64_t last;
};
std::vector<LineEvent> line_events(const Score &score);

// The borders at which events apply, in order, each once.
std::vector<int64_t> event_borders(const Score &score);

} // namespace render
