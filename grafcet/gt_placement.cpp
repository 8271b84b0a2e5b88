// Placement of the symbols of a drawing. The chart's coordinates keep their
// order on each axis; each axis is mapped monotonically to pixels, at a scale
// taken from the usual distance between a step and its transitions, and the
// gaps between successive values are widened wherever two symbols would
// overlap. Widening one axis never brings two things closer, so symbols kept
// apart on one axis stay apart after the other is spread.
#include "gt_placement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// Room kept between two symbols, for the links that run between them.
const double vertical_gap = 26;
const double horizontal_gap = 18;
// Coordinates far apart are drawn at most this far apart before spreading.
const double widest_gap = 3 * gt_row_pitch;

// Something that needs room: a symbol at (x, y), or a bar of the link
// section, which spans [x_lo, x_hi] and only needs room vertically.
struct room_item {
    double x = 0;
    double y = 0;
    gt_extent extent;
    bool bar = false;
    double x_lo = 0;
    double x_hi = 0;
};

// A monotone map of one axis: the distinct values and their positions.
struct axis_map {
    std::vector<double> knots;
    std::vector<double> pos;

    int index(double v) const
    {
        return static_cast<int>(std::lower_bound(knots.begin(), knots.end(), v) - knots.begin());
    }
    double operator()(double v) const { return pos[index(v)]; }
};

axis_map base_axis(std::vector<double> values, double scale)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    axis_map axis;
    axis.knots = values;
    axis.pos.assign(values.size(), 0);
    for (size_t k = 1; k < values.size(); ++k)
        axis.pos[k] = axis.pos[k - 1] + std::min((values[k] - values[k - 1]) * scale, widest_gap);
    return axis;
}

// The base map with every gap widened so that knot `to` lies at least
// `distance` after knot `from`, for each constraint (from < to).
axis_map spread_axis(const axis_map& base, const std::vector<std::vector<std::pair<int, double>>>& before)
{
    axis_map axis = base;
    for (size_t k = 1; k < axis.knots.size(); ++k) {
        axis.pos[k] = axis.pos[k - 1] + (base.pos[k] - base.pos[k - 1]);
        for (const std::pair<int, double>& c : before[k])
            axis.pos[k] = std::max(axis.pos[k], axis.pos[c.first] + c.second);
    }
    return axis;
}

bool overlap(double a0, double a1, double b0, double b1, double margin)
{
    return a0 < b1 + margin && b0 < a1 + margin;
}

// The chart's coordinates describe a top-down drawing: not all zero, no two
// symbols at one place, and every transition below its upstream steps and
// away from the row of its downstream steps.
bool coordinates_usable(const tpen_fichier& chart)
{
    const std::vector<tpen_etape>& steps = chart.ma_table_etapes();
    const std::vector<tpen_transition>& transitions = chart.ma_table_transitions();
    std::set<std::pair<int, int>> places;
    bool all_zero = true;
    for (const tpen_etape& s : steps) {
        all_zero = all_zero && s.x == 0 && s.y == 0;
        if (!places.insert({s.x, s.y}).second)
            return false;
    }
    for (const tpen_transition& t : transitions) {
        all_zero = all_zero && t.x == 0 && t.y == 0;
        if (!places.insert({t.x, t.y}).second)
            return false;
        for (int s : t.etapes_pre)
            if (steps[s].y >= t.y)
                return false;
        for (int s : t.etapes_post)
            if (steps[s].y == t.y)
                return false;
    }
    return !all_zero;
}

// Pixels per unit of the chart's coordinates: the median vertical distance
// between a step and a transition it is linked to becomes gt_row_pitch.
double coordinate_scale(const tpen_fichier& chart)
{
    const std::vector<tpen_etape>& steps = chart.ma_table_etapes();
    std::vector<double> distances;
    for (const tpen_transition& t : chart.ma_table_transitions()) {
        for (const std::set<int>* linked : {&t.etapes_pre, &t.etapes_post})
            for (int s : *linked)
                if (steps[s].y != t.y)
                    distances.push_back(std::fabs(static_cast<double>(steps[s].y) - t.y));
    }
    if (distances.empty())
        return 1;
    std::sort(distances.begin(), distances.end());
    return gt_row_pitch / distances[distances.size() / 2];
}

// Top-down layout in grid units (one row per level, one column per branch):
// rows by the longest path from the initial steps once the links that close
// a loop are set aside, columns by following the branches.
void automatic_positions(const tpen_fichier& chart, std::vector<gt_point>& step_at, std::vector<gt_point>& transition_at)
{
    const std::vector<tpen_etape>& steps = chart.ma_table_etapes();
    const std::vector<tpen_transition>& transitions = chart.ma_table_transitions();
    const int n = static_cast<int>(steps.size());
    const int total = n + static_cast<int>(transitions.size());
    // Nodes: the steps, then the transitions.
    std::vector<std::vector<int>> succ(total);
    for (int s = 0; s < n; ++s)
        for (int t : steps[s].transitions_post)
            succ[s].push_back(n + t);
    for (int t = 0; t + n < total; ++t)
        for (int s : transitions[t].etapes_post)
            succ[n + t].push_back(s);

    std::vector<int> roots;
    for (int s = 0; s < n; ++s)
        if (chart.etape_initiale(s))
            roots.push_back(s);
    for (int s = 0; s < n; ++s)
        if (steps[s].transitions_pre.empty())
            roots.push_back(s);
    for (int t = 0; t + n < total; ++t)
        if (transitions[t].etapes_pre.empty())
            roots.push_back(n + t);
    for (int v = 0; v < total; ++v)
        roots.push_back(v);

    // Depth-first walk: a link to a node still on the walk's path closes a loop.
    std::vector<int> state(total, 0), preorder(total, -1);
    std::set<std::pair<int, int>> closing;
    int visited = 0;
    for (int root : roots) {
        if (state[root])
            continue;
        std::vector<std::pair<int, size_t>> path = {{root, 0}};
        state[root] = 1;
        preorder[root] = visited++;
        while (!path.empty()) {
            const int v = path.back().first;
            size_t& next = path.back().second;
            if (next == succ[v].size()) {
                state[v] = 2;
                path.pop_back();
                continue;
            }
            const int w = succ[v][next++];
            if (state[w] == 1) {
                closing.insert({v, w});
            } else if (state[w] == 0) {
                state[w] = 1;
                preorder[w] = visited++;
                path.push_back({w, 0});
            }
        }
    }

    std::vector<std::vector<int>> forward(total), backward(total);
    for (int v = 0; v < total; ++v)
        for (int w : succ[v])
            if (!closing.count({v, w})) {
                forward[v].push_back(w);
                backward[w].push_back(v);
            }
    // Longest path over the forward links, nodes taken in walk order.
    std::vector<int> by_walk(total);
    for (int v = 0; v < total; ++v)
        by_walk[preorder[v]] = v;
    std::vector<int> waiting(total), row(total, 0);
    for (int v = 0; v < total; ++v)
        waiting[v] = static_cast<int>(backward[v].size());
    std::vector<int> ready, order;
    for (int v : by_walk)
        if (!waiting[v])
            ready.push_back(v);
    while (!ready.empty()) {
        const int v = ready.front();
        ready.erase(ready.begin());
        order.push_back(v);
        for (int w : forward[v]) {
            row[w] = std::max(row[w], row[v] + 1);
            if (--waiting[w] == 0)
                ready.push_back(w);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return row[a] != row[b] ? row[a] < row[b] : preorder[a] < preorder[b];
    });

    std::vector<double> column(total, 0);
    std::map<int, std::vector<double>> taken;
    double rightmost = -1;
    for (int v : order) {
        double x;
        if (backward[v].empty()) {
            x = rightmost + 1;
        } else if (backward[v].size() == 1) {
            const int u = backward[v].front();
            const std::vector<int>& siblings = forward[u];
            const double i = static_cast<double>(std::find(siblings.begin(), siblings.end(), v) - siblings.begin());
            x = column[u] + i - (static_cast<double>(siblings.size()) - 1) / 2;
        } else {
            x = 0;
            for (int u : backward[v])
                x += column[u];
            x /= static_cast<double>(backward[v].size());
        }
        std::vector<double>& in_row = taken[row[v]];
        for (bool moved = true; moved;) {
            moved = false;
            for (double other : in_row)
                if (std::fabs(other - x) < 0.999) {
                    x = other + 1;
                    moved = true;
                }
        }
        in_row.push_back(x);
        column[v] = x;
        rightmost = std::max(rightmost, x);
    }
    step_at.resize(n);
    transition_at.resize(total - n);
    for (int v = 0; v < total; ++v) {
        const gt_point p = {column[v], static_cast<double>(row[v])};
        if (v < n)
            step_at[v] = p;
        else
            transition_at[v - n] = p;
    }
}

// Position of the element a branch touches, in chart coordinates; false for
// an index outside the chart.
bool branch_element(const tpen_fichier& chart, const lien_graphique_elem& branch, gt_point& at)
{
    if (branch.kind == LIEN_ETAPE) {
        if (branch.ident < 0 || branch.ident >= chart.nbr_etapes())
            return false;
        at = {static_cast<double>(chart.ma_table_etapes()[branch.ident].x),
              static_cast<double>(chart.ma_table_etapes()[branch.ident].y)};
        return true;
    }
    if (branch.ident < 0 || branch.ident >= chart.nbr_transitions())
        return false;
    at = {static_cast<double>(chart.ma_table_transitions()[branch.ident].x),
          static_cast<double>(chart.ma_table_transitions()[branch.ident].y)};
    return true;
}

// The polyline of a branch in chart coordinates.
std::vector<gt_point> branch_polyline(const tpen_fichier& chart, const lien_graphique_elem& branch)
{
    std::vector<gt_point> line;
    for (auto it = branch.coords.begin(); it != branch.coords.end() && std::next(it) != branch.coords.end();
         std::advance(it, 2))
        line.push_back({static_cast<double>(*it), static_cast<double>(*std::next(it))});
    // A branch that stops short of its element is joined to it.
    gt_point at;
    if (!line.empty() && branch_element(chart, branch, at)) {
        if (branch.sens == SENS_DEPUIS && (line.front().x != at.x || line.front().y != at.y))
            line.insert(line.begin(), at);
        if (branch.sens == SENS_VERS && (line.back().x != at.x || line.back().y != at.y))
            line.push_back(at);
    }
    return line;
}

gt_link_bar find_bar(const lien_graphique& link, const std::vector<std::vector<gt_point>>& branches)
{
    gt_link_bar bar;
    int steps = 0, transitions = 0;
    std::map<double, int> votes;
    bool first = true;
    auto it = link.sousliens.begin();
    for (const std::vector<gt_point>& line : branches) {
        const lien_graphique_elem& branch = *it++;
        (branch.kind == LIEN_ETAPE ? steps : transitions)++;
        if (line.empty())
            continue;
        // The end away from the element meets the bar.
        const gt_point end = branch.sens == SENS_VERS ? line.front() : line.back();
        ++votes[end.y];
        bar.x_lo = first ? end.x : std::min(bar.x_lo, end.x);
        bar.x_hi = first ? end.x : std::max(bar.x_hi, end.x);
        first = false;
    }
    bar.present = !first && bar.x_hi > bar.x_lo;
    int best = 0;
    for (const std::pair<const double, int>& v : votes)
        if (v.second > best) {
            best = v.second;
            bar.y = v.first;
        }
    bar.double_line = transitions == 1 && steps >= 2;
    return bar;
}

} // namespace

gt_placement gt_place_chart(const tpen_fichier& chart, const std::vector<gt_extent>& step_room,
                            const std::vector<gt_extent>& transition_room)
{
    gt_placement placement;
    placement.from_coordinates = coordinates_usable(chart);
    std::vector<gt_point> step_at, transition_at;
    double scale = gt_row_pitch;
    std::vector<std::vector<std::vector<gt_point>>> links;
    if (placement.from_coordinates) {
        for (const tpen_etape& s : chart.ma_table_etapes())
            step_at.push_back({static_cast<double>(s.x), static_cast<double>(s.y)});
        for (const tpen_transition& t : chart.ma_table_transitions())
            transition_at.push_back({static_cast<double>(t.x), static_cast<double>(t.y)});
        scale = coordinate_scale(chart);
        for (const lien_graphique& link : chart.ma_table_liens()) {
            links.emplace_back();
            for (const lien_graphique_elem& branch : link.sousliens)
                links.back().push_back(branch_polyline(chart, branch));
        }
    } else {
        automatic_positions(chart, step_at, transition_at);
    }

    std::vector<room_item> items;
    for (size_t s = 0; s < step_at.size(); ++s)
        items.push_back({step_at[s].x, step_at[s].y, step_room[s], false, 0, 0});
    for (size_t t = 0; t < transition_at.size(); ++t)
        items.push_back({transition_at[t].x, transition_at[t].y, transition_room[t], false, 0, 0});
    std::vector<double> xs, ys;
    for (const room_item& item : items) {
        xs.push_back(item.x);
        ys.push_back(item.y);
    }
    std::vector<gt_link_bar> bars;
    for (size_t l = 0; l < links.size(); ++l) {
        for (const std::vector<gt_point>& line : links[l])
            for (const gt_point& p : line) {
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
        bars.push_back(find_bar(chart.ma_table_liens()[l], links[l]));
        if (bars.back().present) {
            room_item bar;
            bar.bar = true;
            bar.y = bars.back().y;
            bar.x_lo = bars.back().x_lo;
            bar.x_hi = bars.back().x_hi;
            bar.extent.top = 4;
            bar.extent.bottom = 4;
            items.push_back(bar);
        }
    }

    const axis_map base_x = base_axis(xs, scale);
    const axis_map base_y = base_axis(ys, scale);
    auto horizontal_span = [&base_x](const room_item& item, double& lo, double& hi) {
        if (item.bar) {
            lo = base_x(item.x_lo);
            hi = base_x(item.x_hi);
        } else {
            lo = base_x(item.x) - item.extent.left;
            hi = base_x(item.x) + item.extent.right;
        }
    };
    std::vector<std::vector<std::pair<int, double>>> before_y(base_y.knots.size());
    for (size_t a = 0; a < items.size(); ++a) {
        for (size_t b = a + 1; b < items.size(); ++b) {
            const room_item* upper = &items[a];
            const room_item* lower = &items[b];
            if (upper->y == lower->y)
                continue;
            if (upper->y > lower->y)
                std::swap(upper, lower);
            double a0, a1, b0, b1;
            horizontal_span(*upper, a0, a1);
            horizontal_span(*lower, b0, b1);
            if (overlap(a0, a1, b0, b1, 4))
                before_y[base_y.index(lower->y)].push_back(
                    {base_y.index(upper->y), upper->extent.bottom + lower->extent.top + vertical_gap});
        }
    }
    const axis_map final_y = spread_axis(base_y, before_y);

    std::vector<std::vector<std::pair<int, double>>> before_x(base_x.knots.size());
    for (size_t a = 0; a < items.size(); ++a) {
        for (size_t b = a + 1; b < items.size(); ++b) {
            const room_item* left = &items[a];
            const room_item* right = &items[b];
            if (left->bar || right->bar || left->x == right->x)
                continue;
            if (left->x > right->x)
                std::swap(left, right);
            const double ly = final_y(left->y), ry = final_y(right->y);
            if (overlap(ly - left->extent.top, ly + left->extent.bottom, ry - right->extent.top,
                        ry + right->extent.bottom, 4))
                before_x[base_x.index(right->x)].push_back(
                    {base_x.index(left->x), left->extent.right + right->extent.left + horizontal_gap});
        }
    }
    const axis_map final_x = spread_axis(base_x, before_x);

    auto map = [&](const gt_point& p) { return gt_point{final_x(p.x), final_y(p.y)}; };
    for (const gt_point& p : step_at)
        placement.steps.push_back(map(p));
    for (const gt_point& p : transition_at)
        placement.transitions.push_back(map(p));
    for (size_t l = 0; l < links.size(); ++l) {
        placement.links.emplace_back();
        for (const std::vector<gt_point>& line : links[l]) {
            placement.links.back().emplace_back();
            for (const gt_point& p : line)
                placement.links.back().back().push_back(map(p));
        }
        gt_link_bar bar = bars[l];
        if (bar.present) {
            bar.y = final_y(bar.y);
            bar.x_lo = final_x(bar.x_lo);
            bar.x_hi = final_x(bar.x_hi);
        }
        placement.bars.push_back(bar);
    }
    return placement;
}
