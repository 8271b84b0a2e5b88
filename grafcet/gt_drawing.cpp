// The figure of a chart: symbol sizes from their texts, placement, then the
// links (those of the link section, or generated ones), the symbols and the
// texts, translated so that the picture starts at its margin.
#include "gt_drawing.h"

#include "gt_placement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Figure units, with y growing downward: an arrow pointing up has its tip at the smaller y.
const double step_min_side = 30;
const double initial_inset = 4;
const double half_bar = 12;
const double bar_thickness = 4;
const double receptivity_offset = 18;
const double action_link = 14;
const double action_height = 26;
const double qualifier_cell = 24;
const double condition_line = 16;
// Parallel divergence and convergence bars, below and above the transition.
const double bar_offset = 14;
// Distance between the two lines of a double bar.
const double double_gap = 3;
// Horizontal distance between neighbouring lanes of upward links.
const double lane_pitch = 14;
const double margin = 12;
const double title_height = 24;

double text_width(const String& s)
{
    // Grows by gt_char_width per byte, so a multibyte character counts more than once.
    return static_cast<double>(s.size()) * gt_char_width;
}

gt_shape text_at(double x, double y, const String& label, bool centred)
{
    gt_shape s;
    s.kind = gt_shape::text;
    s.x = x;
    s.y = y;
    s.label = label;
    s.centred = centred;
    return s;
}

gt_shape rectangle(gt_shape::kind_type kind, double x, double y, double w, double h)
{
    gt_shape s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    return s;
}

gt_shape line(const std::vector<gt_point>& points)
{
    gt_shape s;
    s.kind = gt_shape::polyline;
    s.points = points;
    return s;
}

// One action box: qualifier cell, output cell, and the condition above it
// unless it is "1".
struct action_box {
    String qualifier;
    String output;
    String condition;
    double width;
};

struct step_symbol {
    double side;
    std::vector<action_box> actions;
    bool conditioned = false;
};

step_symbol measure_step(const tpen_fichier& chart, const tpen_etape& step)
{
    step_symbol symbol;
    // At least 30, and wider than the name by 10.
    symbol.side = std::max(step_min_side, text_width(step.nom) + 10);
    const std::vector<gt_declaration_variables>& outputs = chart.ma_table_outputs();
    for (const tpen_action& action : step.actions) {
        action_box box;
        box.qualifier = action.convert_qualificatif();
        // An output index outside the output table shows as "?" instead of indexing the table.
        box.output = action.ident_output >= 0 && action.ident_output < static_cast<int>(outputs.size())
                         ? outputs[action.ident_output].nom()
                         : String("?");
        // A condition of "1" is left out, so it neither widens the box nor raises the step's top.
        box.condition = action.condition == "1" ? String() : action.condition;
        const double qualifier = std::max(qualifier_cell, text_width(box.qualifier) + 10);
        // Qualifier cell plus an output cell of at least 30; a shown condition may widen the box
        // to its own width plus 8.
        box.width = qualifier + std::max(text_width(box.output) + 14, 30.0);
        if (!box.condition.empty()) {
            box.width = std::max(box.width, text_width(box.condition) + 8);
            symbol.conditioned = true;
        }
        symbol.actions.push_back(box);
    }
    return symbol;
}

// Half the side on the left; on the right the link stub and every action box in a row. Top and
// bottom are half the taller of square and action box, e.g. side 30 gives 15 each, and the top
// gets 16 more when any action shows a condition.
gt_extent step_extent(const step_symbol& symbol)
{
    gt_extent e;
    e.left = symbol.side / 2;
    e.right = symbol.side / 2;
    if (!symbol.actions.empty()) {
        e.right += action_link;
        for (const action_box& box : symbol.actions)
            e.right += box.width;
    }
    e.top = std::max(symbol.side, action_height) / 2 + (symbol.conditioned ? condition_line : 0);
    e.bottom = std::max(symbol.side, action_height) / 2;
    return e;
}

gt_extent transition_extent(const tpen_transition& t)
{
    gt_extent e;
    e.left = half_bar;
    e.right = receptivity_offset + text_width(t.receptivite);
    // Room for the double line of a parallel convergence above, of a
    // parallel divergence below.
    e.top = t.etapes_pre.size() > 1 ? bar_offset + double_gap + 4 : 9;
    e.bottom = t.etapes_post.size() > 1 ? bar_offset + double_gap + 4 : 9;
    return e;
}

// The links that the placement does not draw: one polyline per connection.
// Links that go up run in lanes on the left, one lane per target; links to
// the same target share its lane, which carries one arrow.
class link_router {
public:
    link_router(std::vector<gt_shape>& shapes, double left_bound) : shapes(shapes), left_bound(left_bound) {}

    // From a point below a symbol to a point above another. Going down, the
    // line bends near the source when near_source is set (a selection
    // divergence), else near the target (a selection convergence). Going up,
    // it runs down below the source's texts, left to the lane, up, and right
    // to the target.
    void route(gt_point from, gt_point to, bool near_source)
    {
        // More than one unit lower counts as going down; level or higher goes through a lane.
        if (to.y > from.y + 1) {
            if (std::fabs(from.x - to.x) < 0.5) {
                shapes.push_back(line({from, to}));
                return;
            }
            double bend = near_source ? from.y + 10 : to.y - 10;
            // The bend stays 2 units inside the gap: from.y 100 and to.y 105 near the source would
            // give 110, clamped to 103.
            bend = std::min(std::max(bend, from.y + 2), to.y - 2);
            shapes.push_back(line({from, {from.x, bend}, {to.x, bend}, to}));
            return;
        }
        // Lanes are keyed by target point, so every upward link into one target reuses its lane
        // and joins it at the same height.
        auto found = lanes.find({to.x, to.y});
        if (found == lanes.end()) {
            const double k = static_cast<double>(lanes.size());
            // The k-th new lane lies 14(k+1) left of left_bound; its top run is 8, 12, 16 or 20
            // above the target as k mod 4 cycles, so consecutive lanes meet their targets at
            // different heights. lowest starts at the target's y.
            lane fresh = {left_bound - lane_pitch * (k + 1), to.y - 8 - 4 * std::fmod(k, 4), to.y};
            found = lanes.emplace(std::make_pair(to.x, to.y), fresh).first;
        }
        lane& l = found->second;
        const double below = from.y + 14;
        // lowest is the deepest point any link enters the lane, which arrows uses to centre its
        // arrow.
        l.lowest = std::max(l.lowest, below);
        shapes.push_back(line({from, {from.x, below}, {l.x, below}, {l.x, l.above}, {to.x, l.above}, to}));
    }

    void bar(double x0, double x1, double y, bool double_line)
    {
        shapes.push_back(line({{x0, y}, {x1, y}}));
        if (double_line)
            shapes.push_back(line({{x0, y + double_gap}, {x1, y + double_gap}}));
    }

    // One arrow, pointing up, in the middle of each lane.
    void arrows()
    {
        for (const std::pair<const std::pair<double, double>, lane>& entry : lanes) {
            const lane& l = entry.second;
            const double middle = (l.lowest + l.above) / 2;
            gt_shape head;
            head.kind = gt_shape::arrow;
            head.points = {{l.x, middle - 5}, {l.x - 4, middle + 4}, {l.x + 4, middle + 4}};
            shapes.push_back(head);
        }
    }

private:
    struct lane {
        double x;
        double above;
        double lowest;
    };
    std::vector<gt_shape>& shapes;
    double left_bound;
    std::map<std::pair<double, double>, lane> lanes;
};

} // namespace

// Approximate box of a text whose baseline is at y: 10 above, 3 below; a centred text spreads half
// its width to each side.
gt_box gt_text_box(const gt_shape& text)
{
    const double w = text_width(text.label);
    const double x0 = text.centred ? text.x - w / 2 : text.x;
    return {x0, text.y - 10, x0 + w, text.y + 3};
}

gt_figure gt_draw_chart(const tpen_fichier& chart)
{
    const std::vector<tpen_etape>& steps = chart.ma_table_etapes();
    const std::vector<tpen_transition>& transitions = chart.ma_table_transitions();
    std::vector<step_symbol> symbols;
    std::vector<gt_extent> step_room, transition_room;
    for (const tpen_etape& step : steps) {
        symbols.push_back(measure_step(chart, step));
        step_room.push_back(step_extent(symbols.back()));
    }
    for (const tpen_transition& t : transitions)
        transition_room.push_back(transition_extent(t));
    // Placement uses the measured extents, so steps and transitions get room for their texts and
    // bars.
    const gt_placement at = gt_place_chart(chart, step_room, transition_room);

    gt_figure figure;
    figure.title = chart.mon_nom_module();
    figure.from_coordinates = at.from_coordinates;
    std::vector<gt_shape>& shapes = figure.shapes;

    // left_bound is the leftmost x of any step, transition or placed link point, so every lane
    // lies left of them all; with nothing placed it stays 0.
    double left_bound = 0;
    bool any = false;
    auto widen_left = [&](double x) {
        left_bound = any ? std::min(left_bound, x) : x;
        any = true;
    };
    for (size_t s = 0; s < steps.size(); ++s)
        widen_left(at.steps[s].x - step_room[s].left);
    for (size_t t = 0; t < transitions.size(); ++t)
        widen_left(at.transitions[t].x - transition_room[t].left);
    for (const std::vector<std::vector<gt_point>>& link : at.links)
        for (const std::vector<gt_point>& branch : link)
            for (const gt_point& p : branch)
                widen_left(p.x);
    link_router router(shapes, left_bound);

    // Links of the link section, and the connections they draw.
    std::vector<std::set<int>> drawn_pre(transitions.size()), drawn_post(transitions.size());
    // Placed link l matches chart link l, and its polylines are read in step with the link's
    // branches, one branch per polyline.
    for (size_t l = 0; l < at.links.size(); ++l) {
        const lien_graphique& link = chart.ma_table_liens()[l];
        std::vector<int> link_steps, link_transitions;
        auto branch = link.sousliens.begin();
        for (const std::vector<gt_point>& polyline : at.links[l]) {
            // A polyline under two points draws nothing, but its branch still counts as a drawn
            // connection.
            if (polyline.size() >= 2)
                shapes.push_back(line(polyline));
            (branch->kind == LIEN_ETAPE ? link_steps : link_transitions).push_back(branch->ident);
            ++branch;
        }
        if (at.bars[l].present) {
            // A double bar is raised by half the gap so the pair is centred on the placed y.
            const double y = at.bars[l].y - (at.bars[l].double_line ? double_gap / 2 : 0);
            router.bar(at.bars[l].x_lo, at.bars[l].x_hi, y, at.bars[l].double_line);
        }
        // In a convergence each transition gets every step of the same link as a drawn
        // predecessor, in a divergence as a drawn successor; transition numbers out of range are
        // skipped.
        for (int t : link_transitions) {
            if (t < 0 || t >= static_cast<int>(transitions.size()))
                continue;
            for (int s : link_steps) {
                if (link.type == LIEN_CONVERGENCE)
                    drawn_pre[t].insert(s);
                else
                    drawn_post[t].insert(s);
            }
        }
    }

    auto step_top = [&](int s) { return gt_point{at.steps[s].x, at.steps[s].y - symbols[s].side / 2}; };
    auto step_bottom = [&](int s) { return gt_point{at.steps[s].x, at.steps[s].y + symbols[s].side / 2}; };
    for (size_t t = 0; t < transitions.size(); ++t) {
        const gt_point c = at.transitions[t];
        const std::set<int>& pre = transitions[t].etapes_pre;
        const std::set<int>& post = transitions[t].etapes_post;
        std::vector<int> pre_left, post_left;
        for (int s : pre)
            if (!drawn_pre[t].count(s))
                pre_left.push_back(s);
        for (int s : post)
            if (!drawn_post[t].count(s))
                post_left.push_back(s);

        // Several predecessors, none drawn by the link section: a parallel convergence, with a
        // double bar 17 above the centre, each step routed down to it and one line from its lower
        // line to the transition. Otherwise each remaining predecessor is routed straight to the
        // transition.
        if (pre.size() > 1 && pre_left.size() == pre.size()) {
            const double y = c.y - bar_offset - double_gap;
            double x0 = c.x, x1 = c.x;
            for (int s : pre) {
                x0 = std::min(x0, at.steps[s].x);
                x1 = std::max(x1, at.steps[s].x);
                router.route(step_bottom(s), {at.steps[s].x, y}, true);
            }
            router.bar(x0, x1, y, true);
            shapes.push_back(line({{c.x, y + double_gap}, c}));
        } else {
            for (int s : pre_left)
                router.route(step_bottom(s), c, true);
        }

        // Parallel divergence: double bar 14 below the centre, one line down to its upper line,
        // and each successor routed from the lower line to its top.
        if (post.size() > 1 && post_left.size() == post.size()) {
            const double y = c.y + bar_offset;
            double x0 = c.x, x1 = c.x;
            for (int s : post) {
                x0 = std::min(x0, at.steps[s].x);
                x1 = std::max(x1, at.steps[s].x);
                router.route({at.steps[s].x, y + double_gap}, step_top(s), false);
            }
            router.bar(x0, x1, y, true);
            shapes.push_back(line({c, {c.x, y}}));
        } else {
            for (int s : post_left)
                router.route(c, step_top(s), false);
        }
    }

    // Called after every route, so each lane's lowest point is final.
    router.arrows();

    // Symbols over the links, texts last.
    std::vector<gt_shape> texts;
    for (size_t s = 0; s < steps.size(); ++s) {
        const step_symbol& symbol = symbols[s];
        const gt_point c = at.steps[s];
        const double half = symbol.side / 2;
        shapes.push_back(rectangle(gt_shape::box, c.x - half, c.y - half, symbol.side, symbol.side));
        // An initial step gets a second square inset 4 on every side.
        if (chart.etape_initiale(static_cast<int>(s)))
            shapes.push_back(rectangle(gt_shape::box, c.x - half + initial_inset, c.y - half + initial_inset,
                                       symbol.side - 2 * initial_inset, symbol.side - 2 * initial_inset));
        texts.push_back(text_at(c.x, c.y + 4, steps[s].nom, true));
        if (symbol.actions.empty())
            continue;
        // Action boxes run right from a 14-unit stub at the step's mid-height, each starting where
        // the previous one ends.
        double x = c.x + half + action_link;
        shapes.push_back(line({{c.x + half, c.y}, {x, c.y}}));
        const double top = c.y - action_height / 2;
        for (const action_box& box : symbol.actions) {
            // Computed as in measure_step, so the divider falls where the box width made room for
            // it.
            const double qualifier = std::max(qualifier_cell, text_width(box.qualifier) + 10);
            shapes.push_back(rectangle(gt_shape::box, x, top, box.width, action_height));
            shapes.push_back(line({{x + qualifier, top}, {x + qualifier, top + action_height}}));
            texts.push_back(text_at(x + qualifier / 2, c.y + 4, box.qualifier, true));
            texts.push_back(text_at(x + qualifier + (box.width - qualifier) / 2, c.y + 4, box.output, true));
            if (!box.condition.empty())
                texts.push_back(text_at(x + 4, top - 5, box.condition, false));
            x += box.width;
        }
    }
    for (size_t t = 0; t < transitions.size(); ++t) {
        const gt_point c = at.transitions[t];
        shapes.push_back(rectangle(gt_shape::solid, c.x - half_bar, c.y - bar_thickness / 2, 2 * half_bar,
                                   bar_thickness));
        texts.push_back(text_at(c.x + receptivity_offset, c.y + 4, transitions[t].receptivite, false));
    }
    shapes.insert(shapes.end(), texts.begin(), texts.end());

    // Bounds, then everything moved below the title and inside the margin.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    // The first shape sets the bounds outright and later ones only widen them; with no shapes all
    // bounds stay 0.
    auto cover = [&](double ax, double ay, double bx, double by) {
        x0 = first ? ax : std::min(x0, ax);
        y0 = first ? ay : std::min(y0, ay);
        x1 = first ? bx : std::max(x1, bx);
        y1 = first ? by : std::max(y1, by);
        first = false;
    };
    for (const gt_shape& s : shapes) {
        if (s.kind == gt_shape::text) {
            const gt_box b = gt_text_box(s);
            cover(b.x0, b.y0, b.x1, b.y1);
        } else if (s.kind == gt_shape::box || s.kind == gt_shape::solid) {
            cover(s.x, s.y, s.x + s.w, s.y + s.h);
        } else {
            for (const gt_point& p : s.points)
                cover(p.x, p.y, p.x, p.y);
        }
    }
    // Shifts the leftmost point to margin and the topmost to margin plus title height; e.g. x0 =
    // -40 gives dx = 52.
    const double dx = margin - x0, dy = margin + title_height - y0;
    for (gt_shape& s : shapes) {
        s.x += dx;
        s.y += dy;
        for (gt_point& p : s.points) {
            p.x += dx;
            p.y += dy;
        }
    }
    // Inserted after the shift, so the title keeps its fixed top-left place and is drawn first.
    shapes.insert(shapes.begin(), text_at(margin, margin + 10, figure.title, false));
    // The wider of content and title, plus both margins, rounded up.
    figure.width = std::ceil(std::max(x1 - x0, text_width(figure.title)) + 2 * margin);
    figure.height = std::ceil(y1 - y0 + title_height + 2 * margin);
    return figure;
}
