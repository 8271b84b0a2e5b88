// Where the steps and transitions of a drawing go: the chart's own
// coordinates spread until no two symbols (with their texts) overlap, or a
// top-down layout when the coordinates cannot be used.
#ifndef KELM_GT_PLACEMENT_H
#define KELM_GT_PLACEMENT_H

#include "gt_drawing.h"

#include <vector>

// Room a symbol takes around its centre, texts included, in pixels.
struct gt_extent {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// The bar where the branches of a link of the link section meet: a double
// line when one transition meets several steps (parallel divergence or
// convergence), a single line otherwise.
struct gt_link_bar {
    bool present = false;
    bool double_line = false;
    double y = 0;
    double x_lo = 0;
    double x_hi = 0;
};

struct gt_placement {
    bool from_coordinates = true;
    std::vector<gt_point> steps;
    std::vector<gt_point> transitions;
    // Polylines of the link section in pixels, by link and branch (empty
    // without coordinates).
    std::vector<std::vector<std::vector<gt_point>>> links;
    // The bar of each link, in pixels.
    std::vector<gt_link_bar> bars;
};

// Pixels between a step and a transition drawn one below the other, before
// any spreading.
const double gt_row_pitch = 60;

gt_placement gt_place_chart(const tpen_fichier& chart, const std::vector<gt_extent>& steps,
                            const std::vector<gt_extent>& transitions);

#endif
