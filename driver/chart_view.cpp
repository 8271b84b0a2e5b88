/*
 * Reads a .gt chart without printing anything, turns it into a figure of shapes and paints that
 * figure in a widget scaled to fit its area. show_chart parses the file, replaces the figure or
 * sets a notice, picks the scale and resizes the widget, so draw only needs the stored figure,
 * notice and scale. The widget never gets smaller than the area given to the constructor. A larger
 * figure makes it larger, so the scroll bars reach the rest.
 */
#include "chart_view.h"

#include "class_gt_parser.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// The chart of a .gt file, or null; the reader's messages (syntax errors on
// standard error, skipped characters for the log) are dropped, since the
// compilation reads the file again and reports them itself.
std::unique_ptr<tpen_fichier> read_quietly(const String& path)
{
    std::ifstream in(path);
    if (!in)
        return nullptr;
    std::ostringstream discarded;
    // Standard error is pointed at the discarded buffer and restored before the return, so parser
    // messages vanish. The parser lives in the inner block and is destroyed before the swap back.
    std::streambuf* err = std::cerr.rdbuf(discarded.rdbuf());
    gtFlexLexer scanner(&in, &discarded);
    std::unique_ptr<tpen_fichier> chart;
    {
        class_gt_parser parser;
        parser.scanner = &scanner;
        if (parser.parse(discarded, 0) == 0 && parser.result())
            chart = std::move(parser.chart);
    }
    std::cerr.rdbuf(err);
    return chart;
}

int pixel(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

chart_view::chart_view(int x, int y, int w, int h) : Fl_Widget(x, y, w, h), area_w(w), area_h(h) {}

void chart_view::show_chart(const String& path)
{
    std::unique_ptr<tpen_fichier> chart = read_quietly(path);
    figure = gt_figure();
    notice = chart ? String() : "no chart can be read from " + path;
    if (chart) {
        figure = gt_draw_chart(*chart);
        // For a 2000 by 1000 figure in an 800 by 600 area, min(1, 0.4, 0.6) gives 0.4, which is
        // raised to 0.5, so the widget becomes 1000 by 600.
        scale = std::min({1.0, area_w / figure.width, area_h / figure.height});
        scale = std::max(scale, 0.5);
        size(std::max(area_w, pixel(figure.width * scale)), std::max(area_h, pixel(figure.height * scale)));
    } else {
        size(area_w, area_h);
    }
    if (parent()) {
        // init_sizes makes the parent record the child's new size, so later resizes start from it.
        parent()->init_sizes();
        parent()->redraw();
    }
    redraw();
}

void chart_view::draw()
{
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
    fl_color(FL_BLACK);
    if (!notice.empty()) {
        fl_font(FL_HELVETICA, 12);
        fl_draw(notice.c_str(), x() + 10, y() + 20);
    }
    auto X = [this](double v) { return x() + pixel(v * scale); };
    auto Y = [this](double v) { return y() + pixel(v * scale); };
    // Sizes keep at least one pixel, so small boxes stay visible at any scale.
    auto length = [this](double v) { return std::max(1, pixel(v * scale)); };
    fl_font(FL_COURIER, std::max(6, pixel(gt_font_size * scale)));
    for (const gt_shape& s : figure.shapes) {
        fl_color(FL_BLACK);
        switch (s.kind) {
        case gt_shape::polyline:
            for (size_t k = 1; k < s.points.size(); ++k)
                fl_line(X(s.points[k - 1].x), Y(s.points[k - 1].y), X(s.points[k].x), Y(s.points[k].y));
            break;
        case gt_shape::box:
            // Filling white first hides the lines drawn earlier under the box, before its outline
            // is drawn.
            fl_color(FL_WHITE);
            fl_rectf(X(s.x), Y(s.y), length(s.w), length(s.h));
            fl_color(FL_BLACK);
            fl_rect(X(s.x), Y(s.y), length(s.w), length(s.h));
            break;
        case gt_shape::solid:
            fl_rectf(X(s.x), Y(s.y), length(s.w), length(s.h));
            break;
        case gt_shape::arrow:
            if (s.points.size() == 3)
                fl_polygon(X(s.points[0].x), Y(s.points[0].y), X(s.points[1].x), Y(s.points[1].y),
                           X(s.points[2].x), Y(s.points[2].y));
            break;
        case gt_shape::text: {
            const int width = pixel(fl_width(s.label.c_str()));
            fl_draw(s.label.c_str(), X(s.x) - (s.centred ? width / 2 : 0), Y(s.y));
            break;
        }
        }
    }
    fl_pop_clip();
}
