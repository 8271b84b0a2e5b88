// The figure of a chart: readable on every chart (no text over a symbol or
// another text, no symbol over another, everything inside the picture), the
// symbols of each element present, and the SVG picture well-formed and
// rendered by real tools.
#include "compil/compil_test_charts.h"
#include "fba/fba_tools.h"
#include "gt_drawing.h"
#include "gt_svg.h"
#include "grafcet/gt_parse_util.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using kelm_test::read_file;
using kelm_test::source_path;

namespace {

const double tolerance = 0.5;

bool interiors_meet(const gt_box& a, const gt_box& b)
{
    return a.x0 < b.x1 - tolerance && b.x0 < a.x1 - tolerance && a.y0 < b.y1 - tolerance &&
           b.y0 < a.y1 - tolerance;
}

bool inside(const gt_box& a, const gt_box& b)
{
    return a.x0 >= b.x0 - tolerance && a.x1 <= b.x1 + tolerance && a.y0 >= b.y0 - tolerance &&
           a.y1 <= b.y1 + tolerance;
}

gt_box box_of(const gt_shape& s)
{
    return {s.x, s.y, s.x + s.w, s.y + s.h};
}

// Every defect of readability of a figure, one line each; empty when none.
std::string defects(const gt_figure& f)
{
    std::ostringstream out;
    std::vector<gt_box> symbols, texts;
    std::vector<std::string> labels;
    auto within = [&f](double x, double y) {
        return x >= -tolerance && y >= -tolerance && x <= f.width + tolerance && y <= f.height + tolerance;
    };
    for (const gt_shape& s : f.shapes) {
        if (s.kind == gt_shape::text) {
            texts.push_back(gt_text_box(s));
            labels.push_back(s.label);
        } else if (s.kind == gt_shape::box || s.kind == gt_shape::solid) {
            symbols.push_back(box_of(s));
        }
        for (const gt_point& p : s.points)
            if (!within(p.x, p.y))
                out << "point " << p.x << "," << p.y << " outside the picture\n";
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!within(texts[i].x0, texts[i].y0) || !within(texts[i].x1, texts[i].y1))
            out << "text \"" << labels[i] << "\" outside the picture\n";
        // A text meets a symbol only when it is written inside it (a step's
        // name, a qualifier, an output).
        for (const gt_box& s : symbols)
            if (interiors_meet(texts[i], s) && !inside(texts[i], s))
                out << "text \"" << labels[i] << "\" over a symbol\n";
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (interiors_meet(texts[i], texts[j]))
                out << "text \"" << labels[i] << "\" over text \"" << labels[j] << "\"\n";
    }
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (!within(symbols[i].x0, symbols[i].y0) || !within(symbols[i].x1, symbols[i].y1))
            out << "symbol outside the picture\n";
        // Only the inner square of an initial step lies over another symbol;
        // action boxes touch their neighbours without overlapping.
        for (size_t j = i + 1; j < symbols.size(); ++j)
            if (interiors_meet(symbols[i], symbols[j]) && !inside(symbols[j], symbols[i]) &&
                !inside(symbols[i], symbols[j]))
                out << "symbol " << i << " over symbol " << j << "\n";
    }
    return out.str();
}

int count(const gt_figure& f, gt_shape::kind_type kind)
{
    int n = 0;
    for (const gt_shape& s : f.shapes)
        n += s.kind == kind;
    return n;
}

bool has_text(const gt_figure& f, const std::string& label)
{
    for (const gt_shape& s : f.shapes)
        if (s.kind == gt_shape::text && s.label == label)
            return true;
    return false;
}

// Lines of at least two points that are horizontal, with their y.
std::vector<double> horizontal_lines(const gt_figure& f)
{
    std::vector<double> ys;
    for (const gt_shape& s : f.shapes)
        if (s.kind == gt_shape::polyline && s.points.size() == 2 && s.points[0].y == s.points[1].y &&
            s.points[0].x != s.points[1].x)
            ys.push_back(s.points[0].y);
    return ys;
}

// Pairs of horizontal lines 3 pixels apart: the double lines of parallel
// divergences and convergences.
int double_lines(const gt_figure& f)
{
    const std::vector<double> ys = horizontal_lines(f);
    int n = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i)
        n += std::abs(ys[i + 1] - ys[i] - 3) < 0.01;
    return n;
}

std::unique_ptr<tpen_fichier> chart_of(const std::string& text)
{
    parsed_chart p = parse_gt_text(text);
    EXPECT_EQ(p.status, 0) << text;
    return std::move(p.chart);
}

std::vector<std::string> chart_files()
{
    std::vector<std::string> files;
    for (const char* folder : {"examples", "tests/golden/driver", "tests/golden/grafcet", "tests/perf/charts"})
        for (const std::string& name : kelm_test::list_files(source_path(folder)))
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gt") == 0)
                files.push_back(source_path(folder) + "/" + name);
    return files;
}

} // namespace

TEST(ChartDrawing, EveryChartIsReadable)
{
    std::vector<std::pair<std::string, std::string>> charts;
    for (const std::string& file : chart_files())
        charts.push_back({file, read_file(file)});
    std::mt19937 random(2024);
    for (int k = 0; k < 300; ++k)
        charts.push_back({"random chart " + std::to_string(k), compil_test::random_chart(random)});
    ASSERT_GE(charts.size(), 310u);
    for (const auto& c : charts) {
        auto chart = chart_of(c.second);
        ASSERT_TRUE(chart) << c.first;
        const gt_figure f = gt_draw_chart(*chart);
        EXPECT_EQ(defects(f), "") << c.first << "\n" << c.second;
        int initial = 0, actions = 0;
        for (int s = 0; s < chart->nbr_etapes(); ++s) {
            initial += chart->etape_initiale(s);
            actions += chart->nbr_actions(s);
            EXPECT_TRUE(has_text(f, chart->nom_etape(s))) << c.first;
        }
        // A square per step, a second one per initial step, a box per action.
        EXPECT_EQ(count(f, gt_shape::box), chart->nbr_etapes() + initial + actions) << c.first;
        EXPECT_EQ(count(f, gt_shape::solid), chart->nbr_transitions()) << c.first;
        for (const tpen_transition& t : chart->ma_table_transitions())
            EXPECT_TRUE(has_text(f, t.receptivite)) << c.first;
        EXPECT_TRUE(has_text(f, chart->mon_nom_module())) << c.first;
    }
}

// What the figure shows of particular charts: where the coordinates come
// from, the double lines of parallel branches and the arrows of upward links.
TEST(ChartDrawing, CoordinatesBranchesAndUpwardLinks)
{
    const std::string press = read_file(source_path("examples/press.gt"));
    std::string press_zero = press;
    // Every coordinate of press set to 0 (the link section then goes too).
    for (const char* from : {"IS: 0 200 40", "NS: 1 100 160", "NS: 2 300 160", "NS: 3 100 280", "NS: 4 300 280"}) {
        std::string to = from;
        to = to.substr(0, to.find(' ', 4)) + " 0 0";
        press_zero.replace(press_zero.find(from), std::string(from).size(), to);
    }
    for (const char* from : {"0 200 100 FR", "1 100 220 FR", "2 300 220 FR", "3 200 340 FR"}) {
        std::string to = from;
        to = to.substr(0, 1) + " 0 0 FR";
        press_zero.replace(press_zero.find(from), std::string(from).size(), to);
    }
    press_zero.replace(press_zero.find("BeginLink"), press_zero.find("EndLinkTable") - press_zero.find("BeginLink"),
                       "");
    struct Case {
        const char* title;
        std::string text;
        bool from_coordinates;
        int double_lines;
        int arrows;
    };
    const Case cases[] = {
        // One divergence and one convergence of the link section; the loop
        // back to step 0 goes up.
        {"press", press, true, 2, 1},
        {"press without coordinates", press_zero, false, 2, 1},
        {"door", read_file(source_path("examples/door.gt")), true, 0, 0},
        // Two loops back to step 10 share one lane and one arrow.
        {"lift", read_file(source_path("examples/lift.gt")), true, 0, 1},
        // Transitions on the row of the steps: the coordinates are not a drawing.
        {"transitions on the steps' row", read_file(source_path("tests/perf/charts/parallel_2_3.gt")), false, 2, 1},
        // A transition to two steps above it: a divergence going up.
        {"twoinit", read_file(source_path("tests/golden/driver/twoinit.gt")), true, 2, 2},
        {"two steps at one place",
         compil_test::gt("\"a\": bool", "", "IS: 1 10 10\nNS: 2 10 10", "0 10 50 FR: (0) TO: (1) : \"a\""), false, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto chart = chart_of(c.text);
        ASSERT_TRUE(chart);
        const gt_figure f = gt_draw_chart(*chart);
        EXPECT_EQ(f.from_coordinates, c.from_coordinates);
        EXPECT_EQ(double_lines(f), c.double_lines);
        EXPECT_EQ(count(f, gt_shape::arrow), c.arrows);
        EXPECT_EQ(defects(f), "");
    }
}

// Sizes follow the coordinates: the same chart drawn at ten times its
// coordinates gives the same picture; texts widen the gaps they need.
TEST(ChartDrawing, ScaleComesFromTheCoordinates)
{
    const std::string small = compil_test::gt("\"a\": bool", "\"lamp\": bool",
                                              "IS: 1 10 10\nAction:\n0 \"N\" : \"a\"\nEndAction:\nNS: 2 10 30",
                                              "0 10 20 FR: (0) TO: (1) : \"a\"");
    std::string large = small;
    for (const std::pair<const char*, const char*>& r :
         {std::make_pair("1 10 10", "1 100 100"), std::make_pair("2 10 30", "2 100 300"),
          std::make_pair("0 10 20", "0 100 200")})
        large.replace(large.find(r.first), std::string(r.first).size(), r.second);
    const gt_figure a = gt_draw_chart(*chart_of(small));
    const gt_figure b = gt_draw_chart(*chart_of(large));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);

    std::string wide = small;
    wide.replace(wide.find(": \"a\"\n"), 6, ": \"a and not a or a and not a or a and not a\"\n");
    const gt_figure c = gt_draw_chart(*chart_of(wide));
    EXPECT_GT(c.width, a.width + 200);
    EXPECT_EQ(defects(c), "");
}

TEST(ChartDrawing, SvgIsWellFormedAndRenders)
{
    if (!fba_test::tool_available("xmllint") || !fba_test::tool_available("rsvg-convert"))
        GTEST_SKIP() << "SKIPPED: xmllint or rsvg-convert is not installed (scripts/install-deps.sh installs them)";
    kelm_test::scratch_dir dir;
    std::vector<std::string> files = chart_files();
    // Markup characters in names and texts.
    files.push_back("");
    for (const std::string& file : files) {
        const std::string text =
            file.empty() ? compil_test::gt("\"a<b\": bool\n\"c&d\": bool", "\"o>p\": bool",
                                           "IS: 1 0 0\nAction:\n0 \"N\" : \"a<b\"\nEndAction:\nNS: 2 0 100",
                                           "0 0 50 FR: (0) TO: (1) : \"a<b and c&d\"")
                         : read_file(file);
        SCOPED_TRACE(file.empty() ? "markup" : file);
        auto chart = chart_of(text);
        ASSERT_TRUE(chart);
        const gt_figure f = gt_draw_chart(*chart);
        {
            std::ofstream out(dir.file("c.svg"));
            SVG_put(out, f);
        }
        std::string output;
        EXPECT_EQ(fba_test::run_command("xmllint --noout '" + dir.file("c.svg") + "'", output), 0) << output;
        ASSERT_EQ(fba_test::run_command("rsvg-convert '" + dir.file("c.svg") + "' -o '" + dir.file("c.png") + "'",
                                        output),
                  0)
            << output;
        const std::string png = read_file(dir.file("c.png"));
        ASSERT_GE(png.size(), 24u);
        auto be32 = [&png](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), static_cast<unsigned>(f.width));
        EXPECT_EQ(be32(20), static_cast<unsigned>(f.height));
    }
}
