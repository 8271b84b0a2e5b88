// The drawing of a chart with the symbols of IEC 60848: one figure, laid out
// once, that the SVG writer and the window both render. The figure is a list
// of shapes in picture pixels, drawn in order (links first, then symbols,
// then texts), so a renderer needs no knowledge of the chart.
#ifndef KELM_GT_DRAWING_H
#define KELM_GT_DRAWING_H

#include "gt_norm.h"

#include <vector>

struct gt_point {
    double x;
    double y;
};

// Texts are drawn in a monospaced font of this size; every width of the
// layout is computed from this advance, so renderers must keep to it.
const double gt_font_size = 12;
const double gt_char_width = 7.3;

struct gt_shape {
    enum kind_type {
        polyline, // an open line through points
        box,      // a rectangle filled white with a black border
        solid,    // a rectangle filled black (transition bars)
        arrow,    // a filled triangle through points
        text      // label, baseline at y, starting at x or centred on it
    };
    kind_type kind;
    std::vector<gt_point> points;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    String label;
    bool centred = false;
};

struct gt_figure {
    String title;
    double width = 0;
    double height = 0;
    // False when the chart's coordinates could not be used (all zero, two
    // elements at one place, a transition not below its upstream steps): the
    // elements are then laid out top-down and the link section is not used.
    bool from_coordinates = true;
    std::vector<gt_shape> shapes;
};

// Box of a text shape as the layout counts it: x0, y0, x1, y1.
struct gt_box {
    double x0, y0, x1, y1;
};
gt_box gt_text_box(const gt_shape& text);

// The figure of a chart: steps as squares (initial ones doubled) with their
// names, transitions as bars with their receptivities, action boxes beside
// their steps, the links of the link section or generated ones, parallel
// divergences and convergences as double lines, arrows on upward links.
gt_figure gt_draw_chart(const tpen_fichier& chart);

#endif
