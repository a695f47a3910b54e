// The layout of a Pd patch as Pd 0.53 draws it at zoom 1, worked out from the
// patch text alone: where every box, comment and cord of every canvas lies,
// and what a user would see wrong with it.
#pragma once

#include <string>
#include <vector>

namespace pd_layout {

struct Rect {
    int x1, y1, x2, y2; // pixels, x2 and y2 inclusive
};

// A box, a comment or a GUI object of a canvas, in the order Pd numbers them.
struct Item {
    std::string kind; // "obj", "msg", "text", "floatatom", ...
    std::string text; // as Pd shows it, lines joined by '\n'
    Rect box;         // the box that cords attach to
    Rect drawn;       // all that is drawn, a message's flag included
    int inlets = 0;
    int outlets = 0;
    bool known_io = true; // inlet and outlet counts known to this checker
};

struct Cord {
    int from, outlet, to, inlet;
};

struct Canvas {
    std::string name;          // "" for the top level, else the subpatch's
    int width = 0, height = 0; // the window, pixels
    std::vector<Item> items;
    std::vector<Cord> cords;
};

// Every canvas of the patch, the top level first, then the subpatches in
// the order their texts end. Records this checker does not understand are reported
// among the findings instead.
std::vector<Canvas> canvases(const std::string &patch, std::vector<std::string> &findings);

// What is wrong with the layout, one line each: boxes or comments that
// overlap or touch, anything outside its window or within 10 pixels of its
// edge, and cords that cross a box or comment other than their own two ends.
std::vector<std::string> findings(const std::string &patch);

} // namespace pd_layout
