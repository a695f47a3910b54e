/*
 * Turns the text of a Pd patch into pixel rectangles and reports what collides. The text is cut
 * into records of atoms, and a stack of open canvases turns those records into items and cords,
 * with box sizes computed from wrapped text and a fixed character size. The layout check then
 * compares rectangles pairwise and clips every resolvable cord against the boxes it does not join.
 * Parsing and checking append to the same list of messages, so trouble in the text comes before
 * trouble in the layout. Item order matters throughout, because cords name their boxes by position
 * in the canvas.
 */
#include "tests/pd/patch_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

namespace pd_layout {

namespace {

// Pd's fixed fonts at zoom 1: the width and height of a character in pixels
// for each font size, the table that Pd's GUI fits its font into
// (font_metrics in pd-gui.tcl) and lays boxes out with. Measured under Xvfb
// at size 12: a character is 7 pixels wide and a line 16 pixels high.
struct Font {
    int width, height;
};
// Looked up by exact size: a size that is not a key is reported, and the 7 by 16 default stays in
// force.
const std::map<int, Font> fonts = {{8, {5, 11}},   {10, {6, 13}},  {12, {7, 16}},
                                   {16, {10, 19}}, {24, {14, 29}}, {36, {22, 44}}};

// Pd's box geometry, measured in its window under Xvfb: text inside margins
// of 2 pixels left and right and 4 pixels in all above and below; a comment
// or box wraps at 60 characters unless ", f N" sets its width; object and
// message boxes are at least 3 characters wide; inlets and outlets span 7
// pixels from the box's edges inwards, and a cord leaves and enters 3 pixels
// in.
constexpr int horizontal_margins = 4;
constexpr int vertical_margins = 4;
constexpr int wrap_width = 60;
// Applied to everything but comments, so a message "1" is 3 characters wide, 3 * 7 + 4 = 25 pixels
// at size 12.
constexpr int minimum_columns = 3;
constexpr int io_width = 7;
constexpr int io_middle = 3;
// Measured from the right and bottom of the window: in one 400 pixels wide, a box may reach x =
// 390, and 391 is reported.
constexpr int edge_clearance = 10;

// One word of a record. In "hi \, there, f 12" the first comma becomes an atom with separator set
// and belongs to the text, while the second gets bare_comma and ends it. No atom has both flags.
struct Atom {
    std::string text;
    bool separator = false;  // an escaped "," or ";" inside the text
    bool bare_comma = false; // the "," before a width
};

// Cuts the patch at unescaped semicolons into records, and each record at white space and commas
// into atoms, in one pass over the characters.
std::vector<std::vector<Atom>> records(const std::string &patch)
{
    // Starts with one empty record so that out.back() is valid before the first semicolon.
    std::vector<std::vector<Atom>> out(1);
    std::string token;
    bool escaped_separator = false;
    bool in_token = false;
    auto end_token = [&] {
        // Runs of spaces and line breaks come here with no token begun; without this test they
        // would add empty atoms and shift the fixed positions at which fields are read.
        if (!in_token) return;
        Atom a;
        a.text = token;
        a.separator = escaped_separator;
        a.bare_comma = token == "," && !escaped_separator;
        out.back().push_back(a);
        token.clear();
        escaped_separator = false;
        in_token = false;
    };
    for (size_t i = 0; i < patch.size(); ++i) {
        const char ch = patch[i];
        if (ch == '\\' && i + 1 < patch.size()) {
            const char next = patch[++i];
            if (next == ',' || next == ';') escaped_separator = true;
            token += next;
            in_token = true;
        } else if (ch == ';') {
            end_token();
            out.emplace_back();
        } else if (ch == ',') {
            // A comma needs no space around it: "there," gives the atoms "there" and ",". The word
            // before it is closed first, then the comma is closed as an atom of its own.
            end_token();
            token = ",";
            in_token = true;
            end_token();
        } else if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') {
            end_token();
        } else {
            token += ch;
            in_token = true;
        }
    }
    // Keeps the last atom of a text that does not end in a semicolon or white space.
    end_token();
    // Every final semicolon leaves an empty record behind. Removing these lets callers read r[0]
    // without a test.
    std::erase_if(out, [](const std::vector<Atom> &r) { return r.empty(); });
    return out;
}

// A field that is absent or not a number reads as 0; fractions are rounded to the nearest whole
// number.
int number(const std::vector<Atom> &r, size_t at)
{
    return at < r.size() ? static_cast<int>(std::lround(std::atof(r[at].text.c_str()))) : 0;
}

// The text of the atoms from `from` on as Pd shows it: no space before a
// comma or semicolon, a new line after a semicolon. A trailing ", f N"
// sets the width instead.
std::string shown_text(const std::vector<Atom> &r, size_t from, int &width)
{
    // 0 tells the caller that the text sets no width, and so to measure the lines instead.
    width = 0;
    std::string s;
    for (size_t i = from; i < r.size(); ++i) {
        if (r[i].bare_comma) {
            // The number stands two atoms after the comma: ", f 12" gives 12. Whatever follows a
            // bare comma is left out of the text, even when it is not a width.
            if (i + 1 < r.size() && r[i + 1].text == "f") width = number(r, i + 2);
            break;
        }
        if (r[i].separator && !s.empty() && s.back() == ' ') s.pop_back();
        s += r[i].text;
        s += r[i].separator && r[i].text == ";" ? '\n' : ' ';
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
    return s;
}

// The lines of the text wrapped at limit characters, at the last space that
// fits, or within a word longer than a line.
std::vector<std::string> wrapped(const std::string &text, int limit)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string rest = text.substr(start, end - start);
        // The limit must be at least 1, or the cut within a word would never shorten the rest; the
        // caller passes a positive width or 60.
        while (static_cast<int>(rest.size()) > limit) {
            // The search includes index limit itself, since a space there still leaves a full line
            // before it: at limit 5, "hello world" splits at index 5 into "hello" and "world".
            const size_t space = rest.rfind(' ', static_cast<size_t>(limit));
            if (space != std::string::npos && space > 0) {
                lines.push_back(rest.substr(0, space));
                rest = rest.substr(space + 1);
            } else {
                lines.push_back(rest.substr(0, static_cast<size_t>(limit)));
                rest = rest.substr(static_cast<size_t>(limit));
            }
        }
        // Also runs for an empty text, which therefore counts as one empty line and gives its box
        // the height of one line.
        lines.push_back(rest);
        start = end + 1;
    }
    return lines;
}

// Splits at spaces and line breaks and skips empty pieces, so no word is empty and callers may
// read a word's first character.
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Inlets and outlets of the classes this checker knows.
std::optional<std::pair<int, int>> io_of(const std::vector<std::string> &w)
{
    static const std::map<std::string, std::pair<int, int>> fixed = {
        {"osc~", {2, 1}},      {"phasor~", {2, 1}}, {"*~", {2, 1}},     {"+~", {2, 1}},     {"-~", {2, 1}},
        {"sig~", {1, 1}},      {"env~", {1, 1}},    {"line~", {2, 1}},  {"vline~", {3, 1}}, {"snapshot~", {1, 1}},
        {"metro", {2, 1}},     {"f", {2, 1}},       {"float", {2, 1}},  {"+", {2, 1}},      {"-", {2, 1}},
        {"*", {2, 1}},         {"/", {2, 1}},       {"mod", {2, 1}},    {"delay", {2, 1}},  {"del", {2, 1}},
        {"print", {1, 0}},     {"inlet", {0, 1}},   {"inlet~", {0, 1}}, {"outlet", {1, 0}}, {"outlet~", {1, 0}},
        {"tabwrite~", {1, 0}}, {"tgl", {1, 1}},     {"bng", {1, 1}},    {"cnv", {0, 0}},    {"s", {2, 0}},
        {"send", {2, 0}}};
    // No value means the counts are unknown, which differs from a known count of zero, as for a
    // comment canvas.
    if (w.empty()) return std::nullopt;
    if (const auto it = fixed.find(w[0]); it != fixed.end()) {
        // A send with a name as its argument has no second inlet for setting that name.
        if ((w[0] == "s" || w[0] == "send") && w.size() > 1) return std::pair{1, 0};
        return it->second;
    }
    // One inlet for each channel argument, or two without arguments; trigger below does the same
    // with outlets.
    if (w[0] == "dac~") return std::pair{w.size() > 1 ? static_cast<int>(w.size()) - 1 : 2, 0};
    if (w[0] == "t" || w[0] == "trigger") return std::pair{1, w.size() > 1 ? static_cast<int>(w.size()) - 1 : 2};
    if (w[0] == "mcs.lanepick~") return std::pair{2, 1};
    if (w[0] == "snake~" && w.size() > 2) {
        const int n = std::max(1, std::atoi(w[2].c_str()));
        if (w[1] == "in") return std::pair{n, 1};
        if (w[1] == "out") return std::pair{1, n};
    }
    if (w[0] == "lanepick~") {
        int n = 1;
        // The first argument counts the inputs unless it starts an attribute. "lanepick~ 3
        // @ramptime 10" has 3 + 1 = 4 inlets, the extra one for control; "lanepick~ @ramptime 5"
        // falls back to one input and has 2.
        if (w.size() > 1 && w[1][0] != '@') n = std::clamp(std::atoi(w[1].c_str()), 1, 1024);
        return std::pair{n + 1, 1};
    }
    return std::nullopt;
}

std::string describe(const Item &item)
{
    std::string t = item.text;
    std::replace(t.begin(), t.end(), '\n', ' ');
    // Shortened texts come to 40 characters, the three dots included.
    if (t.size() > 40) t = t.substr(0, 37) + "...";
    if (item.kind == "text") return "comment \"" + t + "\"";
    if (item.kind == "msg") return "message [" + t + "(";
    return "[" + t + "]";
}

std::string where(const Canvas &c)
{
    return c.name.empty() ? "the main window" : "subpatch '" + c.name + "'";
}

// Shared edges count, as both ends are inclusive: a box ending at x = 50 touches one starting at
// 50, but not one starting at 51.
bool touch(const Rect &a, const Rect &b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Whether the segment from p to q meets the closed rectangle (Liang-Barsky).
bool crosses(double px, double py, double qx, double qy, const Rect &r)
{
    // t0 and t1 bound the part of the segment still inside the edges tried so far, as fractions of
    // its length. A cord from (0, 0) to (0, 100) against x -5 to 5, y 40 to 60 is narrowed to 0.4
    // to 0.6, so it meets the box.
    double t0 = 0, t1 = 1;
    const double dx = qx - px, dy = qy - py;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {px - r.x1, r.x2 - px, py - r.y1, r.y2 - py};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this edge, so dividing is impossible: it is either outside
        // along its whole length or not limited by this edge.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace

// Works as a stack: a canvas record pushes, a restore pops into the parent, and other records act
// on the innermost open canvas. Records it cannot place are reported and skipped, so one bad
// record does not end the reading.
std::vector<Canvas> canvases(const std::string &patch, std::vector<std::string> &problems)
{
    std::vector<Canvas> done;
    std::vector<Canvas> open;
    Font font{7, 16};

    // Sizes a box from its text: at size 12, "osc~ 440" is 8 * 7 + 4 = 60 pixels wide and 16 + 4 =
    // 20 high. A set width replaces the longest line. The font is read by reference, so the size
    // from the top canvas applies to every later item.
    auto add_text_item = [&](const std::string &kind, int x, int y, const std::string &text, int width) {
        Item item;
        item.kind = kind;
        item.text = text;
        const std::vector<std::string> lines = wrapped(text, width > 0 ? width : wrap_width);
        int columns = width;
        if (columns <= 0)
            for (const std::string &l : lines) columns = std::max(columns, static_cast<int>(l.size()));
        if (kind != "text") columns = std::max(columns, minimum_columns);
        item.box = {x, y, x + columns * font.width + horizontal_margins,
                    y + static_cast<int>(lines.size()) * font.height + vertical_margins};
        item.drawn = item.box;
        // The flag of a message sticks out by a quarter of its height, 5 pixels for one line at
        // size 12. Only drawn grows, because cords attach by the narrower box.
        if (kind == "msg") item.drawn.x2 += (item.box.y2 - item.box.y1) / 4;
        return item;
    };

    for (const std::vector<Atom> &r : records(patch)) {
        const std::string head = r[0].text + (r.size() > 1 ? " " + r[1].text : "");
        if (head == "#N canvas") {
            Canvas c;
            c.width = number(r, 4);
            c.height = number(r, 5);
            // The seventh atom is a font size in the outermost canvas but a name in a subpatch, so
            // the stack has to tell which of the two this is.
            if (open.empty()) {
                const auto f = fonts.find(number(r, 6));
                if (f == fonts.end())
                    problems.push_back("font size " + (r.size() > 6 ? r[6].text : "?") + " is not one of Pd's");
                else
                    font = f->second;
            } else {
                c.name = r.size() > 6 ? r[6].text : "?";
            }
            open.push_back(c);
            continue;
        }
        if (open.empty()) {
            problems.push_back("a record before the first canvas: " + head);
            continue;
        }
        // For a restore, this is the subpatch about to close. That branch pops it, which ends this
        // reference, and must reach the parent through open.back() instead.
        Canvas &c = open.back();
        const int x = number(r, 2), y = number(r, 3);
        int width = 0;
        if (head == "#X restore") {
            if (open.size() < 2) {
                problems.push_back("a restore without a subpatch");
                continue;
            }
            Canvas sub = std::move(open.back());
            open.pop_back();
            const std::string text = shown_text(r, 4, width);
            if (words(text).empty() || words(text)[0] != "pd") problems.push_back("not understood: [" + text + "]");
            Item item = add_text_item("obj", x, y, text, width);
            for (const Item &i : sub.items) {
                const std::vector<std::string> w = words(i.text);
                if (i.kind != "obj" || w.empty()) continue;
                // A subpatch box has as many inlets and outlets as there are such objects directly
                // inside it; nested subpatches have already been closed into single items.
                if (w[0] == "inlet" || w[0] == "inlet~") ++item.inlets;
                if (w[0] == "outlet" || w[0] == "outlet~") ++item.outlets;
            }
            // The box takes its number in the parent here, where the restore stands, and not where
            // its canvas record began. Cords in the parent count on this order.
            open.back().items.push_back(item);
            done.push_back(std::move(sub));
        } else if (head == "#X obj" || head == "#X msg" || head == "#X text") {
            const std::string text = shown_text(r, 4, width);
            const std::vector<std::string> w = words(text);
            Item item = add_text_item(r[1].text, x, y, text, width);
            if (r[1].text == "msg") {
                item.inlets = item.outlets = 1;
            } else if (r[1].text == "obj") {
                const std::string cls = w.empty() ? "" : w[0];
                // Arguments that are left out read as 0 here, and as "empty" in the next helper,
                // so short boxes need no tests of their own.
                auto arg = [&](size_t k) { return k < w.size() ? std::atoi(w[k].c_str()) : 0; };
                auto label = [&](size_t k) { return k < w.size() ? w[k] : std::string("empty"); };
                if (cls == "tgl" || cls == "bng") {
                    item.box = item.drawn = {x, y, x + arg(1), y + arg(1)};
                    if (label(5) != "empty") problems.push_back("labels of [" + cls + "] are not worked out");
                } else if (cls == "cnv") {
                    item.box = item.drawn = {x, y, x + arg(2), y + arg(3)};
                    if (label(6) != "empty") problems.push_back("labels of [cnv] are not worked out");
                } else if (cls == "hsl" || cls == "vsl" || cls == "hradio" || cls == "vradio" || cls == "vu" ||
                           cls == "nbx") {
                    // The item keeps the size worked out from its text and is still added below,
                    // so that the numbers of later items do not shift.
                    problems.push_back("the size of [" + cls + "] is not worked out");
                }
                if (const auto io = io_of(w)) {
                    item.inlets = io->first;
                    item.outlets = io->second;
                } else {
                    // Not a problem in itself: an unknown class is reported only when a cord uses
                    // it.
                    item.known_io = false;
                }
            }
            // Comments are added as well, since they take a number in Pd's count just as boxes do.
            c.items.push_back(item);
        } else if (head == "#X floatatom" || head == "#X symbolatom") {
            const int columns = std::max(number(r, 4), 1);
            Item item;
            item.kind = r[1].text;
            item.text = r[1].text;
            // Sized by its column count, not its text: 5 columns at size 12 give 5 * 7 + 2 = 37 by
            // 16 + 3 = 19 pixels.
            item.box = item.drawn = {x, y, x + columns * font.width + 2, y + font.height + 3};
            item.inlets = item.outlets = 1;
            c.items.push_back(item);
        } else if (head == "#X connect") {
            c.cords.push_back({number(r, 2), number(r, 3), number(r, 4), number(r, 5)});
        } else {
            problems.push_back("not understood: " + head);
        }
    }
    if (open.size() != 1) problems.push_back("the subpatches are not closed");
    // With the one canvas that a complete patch leaves open, this puts the top level ahead of the
    // subpatches already closed.
    for (Canvas &c : open) done.insert(done.begin(), std::move(c));
    return done;
}

std::vector<std::string> findings(const std::string &patch)
{
    std::vector<std::string> found;
    // The canvases are worked out once, before the loop body runs, so their messages come first in
    // found.
    for (const Canvas &c : canvases(patch, found)) {
        const auto &items = c.items;
        for (size_t i = 0; i < items.size(); ++i) {
            const Rect &d = items[i].drawn;
            if (d.x1 < 0 || d.y1 < 0 || d.x2 > c.width - edge_clearance || d.y2 > c.height - edge_clearance)
                found.push_back(where(c) + ": " + describe(items[i]) + " reaches the edge of its " +
                                std::to_string(c.width) + "x" + std::to_string(c.height) + " window");
            // Starting after i reports each pair once and never compares an item with itself.
            for (size_t j = i + 1; j < items.size(); ++j)
                if (touch(d, items[j].drawn))
                    found.push_back(where(c) + ": " + describe(items[i]) + " and " + describe(items[j]) + " overlap");
        }
        for (const Cord &cord : c.cords) {
            const auto n = static_cast<int>(items.size());
            // Must come before the conversions to size_t below, which would turn a negative number
            // into a huge index.
            if (cord.from < 0 || cord.from >= n || cord.to < 0 || cord.to >= n) {
                found.push_back(where(c) + ": a cord to or from a box that is not there");
                continue;
            }
            const Item &a = items[static_cast<size_t>(cord.from)];
            const Item &b = items[static_cast<size_t>(cord.to)];
            // Tested before the counts are compared: an unknown class keeps counts of 0, and every
            // cord on it would be reported as using an inlet or outlet that is lacking.
            if (!a.known_io || !b.known_io) {
                found.push_back(where(c) + ": the inlets and outlets of " + describe(a.known_io ? b : a) +
                                " are not worked out");
                continue;
            }
            if (cord.outlet >= a.outlets || cord.inlet >= b.inlets) {
                found.push_back(where(c) + ": a cord from " + describe(a) + " to " + describe(b) +
                                " uses an inlet or outlet that the box lacks");
                continue;
            }
            // Spreads the inlets evenly from edge to edge, in whole pixels. For a box from x = 10
            // to 70 with three inlets, the cords end at 13, 39 and 66. The max avoids dividing by
            // zero for a single inlet, which sits at the left.
            auto position = [](const Rect &r, int k, int count) {
                return r.x1 + (r.x2 - r.x1 - io_width) * k / std::max(count - 1, 1) + io_middle;
            };
            const double px = position(a.box, cord.outlet, a.outlets), py = a.box.y2;
            const double qx = position(b.box, cord.inlet, b.inlets), qy = b.box.y1;
            // The two end boxes are left out because the cord starts and ends on their edges and
            // would always meet them. The others are tested by their drawn extent, so a cord over
            // a message's flag counts too.
            for (int k = 0; k < n; ++k)
                if (k != cord.from && k != cord.to && crosses(px, py, qx, qy, items[static_cast<size_t>(k)].drawn))
                    found.push_back(where(c) + ": the cord from " + describe(a) + " to " + describe(b) + " crosses " +
                                    describe(items[static_cast<size_t>(k)]));
        }
    }
    return found;
}

} // namespace pd_layout
