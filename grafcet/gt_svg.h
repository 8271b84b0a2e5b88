// The drawing of a chart as an SVG picture.
#ifndef KELM_GT_SVG_H
#define KELM_GT_SVG_H

#include "gt_drawing.h"

#include <ostream>

// Writes the figure as one complete SVG document and flushes.
void SVG_put(std::ostream& out, const gt_figure& figure);

#endif
