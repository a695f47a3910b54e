// The events of a score, merged line by line as the render goes.
#include "tools/render/events.h"

#include <algorithm>

namespace render {

int64_t event_border(const Score &score, int64_t frame)
{
    const int64_t v = score.vector;
    return std::min((frame + v - 1) / v * v, score.length);
}

EventQueue::EventQueue(const Score &score) : score_(score)
{
    for (const Event &e : score.events) next_.push({event_border(score, e.frame), e.line, &e, nullptr, 0});
    for (const Repeat &r : score.repeats)
        if (r.count > 0) next_.push({event_border(score, r.frame(0)), r.event.line, &r.event, &r, 0});
}

const Event &EventQueue::pop()
{
    Cursor c = next_.top();
    next_.pop();
    if (c.repeat != nullptr && c.k + 1 < c.repeat->count) {
        Cursor later = c;
        later.k = c.k + 1;
        later.border = event_border(score_, c.repeat->frame(later.k));
        next_.push(later);
    }
    return *c.event;
}

std::vector<LineEvent> line_events(const Score &score)
{
    std::vector<LineEvent> lines;
    for (const Event &e : score.events) lines.push_back({&e, e.frame});
    for (const Repeat &r : score.repeats)
        if (r.count > 0) lines.push_back({&r.event, r.frame(r.count - 1)});
    std::stable_sort(lines.begin(), lines.end(),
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
