// The picture of a chart in the window: the figure that -svg writes, drawn
// with the toolkit, inside a scrolled area.
#ifndef KELM_CHART_VIEW_H
#define KELM_CHART_VIEW_H

#include "gt_drawing.h"

#include <FL/Fl_Scroll.H>
#include <FL/Fl_Widget.H>

// One figure drawn at a scale that fits the area, but not below half size
// (texts stay readable; the scroll bars reach the rest).
class chart_view : public Fl_Widget {
public:
    chart_view(int x, int y, int w, int h);

    // Shows the figure of a chart read from path; a file that cannot be read
    // as a chart shows a line that says so. Writes nothing anywhere else.
    void show_chart(const String& path);

    void draw() override;

private:
    gt_figure figure;
    String notice;
    double scale = 1;
    int area_w;
    int area_h;
};

#endif
