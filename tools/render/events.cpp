// The events of a score, merged line by line as the render goes.
#include "tools/render/events.h"

#include <algorithm>

namespace render {

int64_t event_border(const Score &score, int64_t frame)
{
    const int64_t v = score.vector;
    return std::min((frame + v - 1) / v * v, score.length);
}

// The "at" lines are sorted once, by their indices: four bytes a line.
EventQueue::EventQueue(const Score &score) : score_(score)
{
    at_.resize(score.events.size());
    for (size_t i = 0; i < at_.size(); ++i) at_[i] = static_cast<uint32_t>(i);
    std::sort(at_.begin(), at_.end(), [&](uint32_t a, uint32_t b) { return at_cursor(a) < at_cursor(b); });
    for (const Repeat &r : score.repeats)
        if (r.count > 0) repeats_.push({event_border(score, r.frame(0)), r.event.line, &r, 0});
}

std::pair<int64_t, int> EventQueue::at_cursor(uint32_t index) const
{
    const Event &e = score_.events[index];
    return {event_border(score_, e.frame), e.line};
}

// Whether the next event is an "at" line's rather than a repeat's.
bool EventQueue::at_next() const
{
    if (next_at_ == at_.size()) return false;
    if (repeats_.empty()) return true;
    const Cursor &r = repeats_.top();
    return at_cursor(at_[next_at_]) < std::pair<int64_t, int>(r.border, r.line);
}

int64_t EventQueue::border() const
{
    return at_next() ? at_cursor(at_[next_at_]).first : repeats_.top().border;
}

const Event &EventQueue::pop()
{
    if (at_next()) return score_.events[at_[next_at_++]];
    Cursor c = repeats_.top();
    repeats_.pop();
    if (c.k + 1 < c.repeat->count) {
        Cursor later = c;
        later.k = c.k + 1;
        later.border = event_border(score_, c.repeat->frame(later.k));
        repeats_.push(later);
    }
    return c.repeat->event;
}

std::vector<LineEvent> line_events(const Score &score)
{
    std::vector<LineEvent> lines;
    lines.reserve(score.events.size() + score.repeats.size());
    for (const Event &e : score.events) lines.push_back({&e, e.frame});
    for (const Repeat &r : score.repeats)
        if (r.count > 0) lines.push_back({&r.event, r.frame(r.count - 1)});
    // One event a line, so no two keys are equal and a plain sort gives file order.
    std::sort(lines.begin(), lines.end(),
              [](const LineEvent &a, const LineEvent &b) { return a.event->line < b.event->line; });
    return lines;
}

std::vector<int64_t> event_borders(const Score &score)
{
    std::vector<int64_t> borders;
    for (EventQueue queue(score); !queue.empty(); queue.pop())
        if (borders.empty() || borders.back() != queue.border()) borders.push_back(queue.border());
    return borders;
}

} // namespace render
