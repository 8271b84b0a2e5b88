// The greedy widening of a cube against a function, in one walk of the
// function's diagram.
#include "bddpp_restriction.h"

#include <algorithm>
#include <functional>

namespace bddpp_cover_detail {

// Numbers the diagram's nodes from 1 in breadth-first order, with 0 standing for the constant; the
// loop keeps running as number_of appends the children it finds. levels and cube only grow, and
// new cube entries start at 2, the free value.
void ordered_widening::prepare(const bddpp_manager& m, int link, const bdd_node* node)
{
    if (levels.size() < static_cast<size_t>(m.Nb_vars())) {
        levels.resize(static_cast<size_t>(m.Nb_vars()));
        cube.resize(static_cast<size_t>(m.Nb_vars()), 2);
    }
    vertices.clear();
    number.clear();
    vertices.push_back(vertex{-1, 0, 0, 1}); // the constant node
    root_link = link;
    root = number_of(m, node);
    for (uint32_t v = 1; v < vertices.size(); v++) {
        const bdd_node* x = nodes[v];
        const uint32_t t = number_of(m, x->get_then_node());
        const uint32_t e = number_of(m, x->get_else_node());
        vertices[v].then_v = t;
        vertices[v].else_v = e;
    }
    nodes.clear();
    // The stamp arrays hold two slots per vertex and only grow; stale entries are told apart by
    // their stamp rather than cleared.
    const size_t slots = 2 * vertices.size();
    if (seen_stamp.size() < slots) {
        seen_stamp.resize(slots, 0);
        escape_stamp.resize(slots, 0);
        escape_value.resize(slots, 0);
    }
}

// Tries to drop each variable of order, one by one, from the cube in values while the cube still
// implies that the function under the root link equals want_value. A dropped variable is set to 2
// in values. settle_above only moves down to levels below each q in turn, so order is expected to
// ascend.
bool ordered_widening::widen(int want_value, int* values, const std::vector<long>& order)
{
    want = want_value;
    for (long q : order)
        cube[q] = values[q];
    next_stamp();
    for (long i : filled)
        levels[i].clear();
    filled.clear();
    pending.clear();
    lost = false;
    escaping = 0;
    reach(root_link, root);
    bool wider = false;
    for (long q : order) {
        settle_above(q, values);
        // q can be freed only when no reached edge has hit the wrong constant, no pending entry
        // escapes under the cube, and both children of each vertex at level q stay inside want.
        bool holds = !lost && escaping == 0;
        for (size_t k = 0; holds && k < levels[q].size(); k++) {
            const std::pair<int, uint32_t>& e = levels[q][k];
            const vertex& x = vertices[e.second];
            holds = !escapes_from(e.first, x.then_v) && !escapes_from(e.first * x.else_link, x.else_v);
        }
        if (holds) {
            values[q] = 2;
            wider = true;
        }
    }
    // Puts these variables back to free in cube, which the next call relies on.
    for (long q : order)
        cube[q] = 2;
    return wider;
}

uint32_t ordered_widening::number_of(const bddpp_manager& m, const bdd_node* node)
{
    if (node->is_constant())
        return 0;
    auto found = number.find(node);
    if (found != number.end())
        return found->second;
    const uint32_t v = static_cast<uint32_t>(vertices.size());
    number.emplace(node, v);
    vertices.push_back(vertex{m.Bdd_node_index(node), 0, 0, node->get_else_link()});
    if (nodes.size() <= v)
        nodes.resize(v + 1);
    nodes[v] = node;
    return v;
}

void ordered_widening::next_stamp()
{
    // On wrap-around to 0 the stamps are wiped so that no old entry can match; escape_value needs
    // no wipe because it is read only under a matching stamp.
    if (++stamp == 0) {
        std::fill(seen_stamp.begin(), seen_stamp.end(), 0);
        std::fill(escape_stamp.begin(), escape_stamp.end(), 0);
        stamp = 1;
    }
}

// Adds the edge (link, v) to the reached set once per call. A constant reached with the wrong
// value sets lost, and a newly used level is pushed on a min-heap so settle_above pops the
// smallest index first.
void ordered_widening::reach(int link, uint32_t v)
{
    if (v == 0) {
        if ((link == 1) != (want == 1))
            lost = true;
        return;
    }
    const size_t s = slot(link, v);
    if (seen_stamp[s] == stamp)
        return;
    seen_stamp[s] = stamp;
    const long at = vertices[v].index;
    std::vector<std::pair<int, uint32_t>>& level = levels[at];
    if (level.empty()) {
        filled.push_back(at);
        pending.push_back(at);
        std::push_heap(pending.begin(), pending.end(), std::greater<long>());
    }
    level.emplace_back(link, v);
    if (escapes_from(link, v))
        ++escaping;
}

// Expands every reached level above q, following only the branches that values allows, so a
// widened variable opens both children. Each entry leaves the escaping count as it is expanded.
void ordered_widening::settle_above(long q, const int* values)
{
    while (!pending.empty() && pending.front() < q) {
        const long i = pending.front();
        std::pop_heap(pending.begin(), pending.end(), std::greater<long>());
        pending.pop_back();
        for (size_t k = 0; k < levels[i].size(); k++) {
            const std::pair<int, uint32_t> e = levels[i][k];
            if (escapes_from(e.first, e.second))
                --escaping;
            const vertex& x = vertices[e.second];
            const int el = e.first * x.else_link;
            const uint32_t t = x.then_v, f = x.else_v;
            if (values[i] != 0)
                reach(e.first, t);
            if (values[i] != 1)
                reach(el, f);
        }
    }
}

// True when some assignment agreeing with the fixed entries of cube leads from v, under link, to
// the constant of the wrong value; the result is memoised per stamp. Links are composed by
// multiplying with each else_link.
bool ordered_widening::escapes_from(int link, uint32_t v)
{
    if (v == 0)
        return (link == 1) != (want == 1);
    const size_t s = slot(link, v);
    if (escape_stamp[s] == stamp)
        return escape_value[s] != 0;
    const vertex& x = vertices[v];
    const long i = x.index;
    const int el = link * x.else_link;
    const uint32_t t = x.then_v, f = x.else_v;
    bool r;
    if (cube[i] == 1)
        r = escapes_from(link, t);
    else if (cube[i] == 0)
        r = escapes_from(el, f);
    else
        r = escapes_from(link, t) || escapes_from(el, f);
    escape_stamp[s] = stamp;
    escape_value[s] = r ? 1 : 0;
    return r;
}

// The run's widening workspace.
ordered_widening& widening_space()
{
    // One workspace for the whole run, shared by every caller; each prepare replaces the diagram
    // of the previous one.
    static ordered_widening space;
    return space;
}

} // namespace bddpp_cover_detail
