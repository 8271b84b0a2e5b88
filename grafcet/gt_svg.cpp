// SVG writer of a chart's figure: one element per shape, in drawing order.
#include "gt_svg.h"

#include <cmath>
#include <cstdio>

namespace {

// Coordinates with at most one decimal, without a trailing ".0".
String number(double v)
{
    // Rounds to tenths before formatting, so 12.04 gives "12.0" and is trimmed to "12". A value
    // such as -0.04 rounds to -0.0, prints "-0.0", trims to "-0" and is then turned into "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(v * 10) / 10);
    String s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.erase(s.size() - 2);
    return s == "-0" ? String("0") : s;
}

// Text content or attribute value: markup characters escaped, and bytes that
// are no printable ASCII (chart texts hold none) replaced so that the
// document stays well-formed UTF-8.
String escaped(const String& s)
{
    String r;
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? '?' : c;
        }
    }
    return r;
}

// Joins the points as "x,y" pairs separated by single spaces, the format SVG expects for polyline
// and polygon points.
String points(const std::vector<gt_point>& ps)
{
    String r;
    for (const gt_point& p : ps)
        r += (r.empty() ? "" : " ") + number(p.x) + "," + number(p.y);
    return r;
}

} // namespace

void SVG_put(std::ostream& out, const gt_figure& figure)
{
    // The same width and height serve as the size and the viewBox, so one user unit maps to one
    // pixel of the figure's coordinates.
    const String w = number(figure.width), h = number(figure.height);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << std::endl;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 "
        << w << " " << h << "\">" << std::endl;
    out << "<title>" << escaped(figure.title) << "</title>" << std::endl;
    out << "<rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\"white\"/>" << std::endl;
    // The group sets a black stroke with no fill for every shape. Boxes, solids, arrows and texts
    // override the fill, and texts also drop the stroke.
    out << "<g stroke=\"black\" stroke-width=\"1.2\" fill=\"none\" font-family=\"DejaVu Sans Mono, monospace\" "
           "font-size=\""
        << number(gt_font_size) << "\">" << std::endl;
    // Shapes are written in the figure's order, so a later shape paints over an earlier one. A
    // white box, for example, hides any lines beneath it.
    for (const gt_shape& s : figure.shapes) {
        switch (s.kind) {
        case gt_shape::polyline:
            out << "<polyline points=\"" << points(s.points) << "\"/>" << std::endl;
            break;
        case gt_shape::box:
        case gt_shape::solid:
            out << "<rect x=\"" << number(s.x) << "\" y=\"" << number(s.y) << "\" width=\"" << number(s.w)
                << "\" height=\"" << number(s.h) << "\" fill=\"" << (s.kind == gt_shape::box ? "white" : "black")
                << "\"/>" << std::endl;
            break;
        case gt_shape::arrow:
            out << "<polygon points=\"" << points(s.points) << "\" fill=\"black\"/>" << std::endl;
            break;
        // Text starts at x by default, and a centred label is anchored at its middle instead.
        case gt_shape::text:
            out << "<text x=\"" << number(s.x) << "\" y=\"" << number(s.y) << "\" stroke=\"none\" fill=\"black\""
                << (s.centred ? " text-anchor=\"middle\"" : "") << ">" << escaped(s.label) << "</text>"
                << std::endl;
            break;
        }
    }
    out << "</g>" << std::endl;
    out << "</svg>" << std::endl;
    out.flush();
}
