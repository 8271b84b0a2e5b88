// Tests of a function restricted to a partial assignment, made on its
// diagram without creating a node: one test at a time with a memory of its
// answers, or the greedy widening of a cube in one walk. Only the fast
// engine's cover files include it.
#ifndef KELM_BDDPP_RESTRICTION_H
#define KELM_BDDPP_RESTRICTION_H

#include "bddpp.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bddpp_cover_detail {

// The answers of one restriction test per (node, link), in a table reused
// from test to test: a new test only moves to a new stamp, so that nothing
// is cleared and nothing is allocated once the table is large enough. Each
// test starts on the table's first small part and widens it as it fills:
// most tests are short, and a short test then stays within a few cache lines.
class restriction_memo {
public:
    void start()
    {
        next_stamp();
        used = 0;
        mask = first_size - 1;
        if (slots.size() < first_size)
            slots.resize(first_size);
    }
    // The slot of key: its value when found is true, else the place to fill.
    std::pair<int*, bool> find(uint64_t key)
    {
        if (2 * (used + 1) > mask + 1)
            grow();
        for (size_t i = position(key);; i = (i + 1) & mask) {
            slot& s = slots[i];
            if (s.stamp != stamp) {
                s.stamp = stamp;
                s.key = key;
                s.value = -1;
                ++used;
                return {&s.value, false};
            }
            if (s.key == key)
                return {&s.value, s.value >= 0};
        }
    }

private:
    struct slot {
        uint64_t key = 0;
        unsigned stamp = 0;
        int value = -1;
    };
    static const size_t first_size = 256;
    void next_stamp()
    {
        if (++stamp == 0) {
            for (slot& s : slots)
                s.stamp = 0;
            stamp = 1;
        }
    }
    size_t position(uint64_t key) const
    {
        key *= 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(key ^ key >> 32) & mask;
    }
    // Twice the part in use: the answers so far move under a new stamp.
    void grow()
    {
        std::vector<std::pair<uint64_t, int>> kept;
        for (size_t i = 0; i <= mask; i++)
            if (slots[i].stamp == stamp && slots[i].value >= 0)
                kept.emplace_back(slots[i].key, slots[i].value);
        next_stamp();
        mask = 2 * mask + 1;
        if (slots.size() < mask + 1)
            slots.resize(mask + 1);
        used = 0;
        for (const std::pair<uint64_t, int>& k : kept)
            *find(k.first).first = k.second;
    }
    std::vector<slot> slots;
    unsigned stamp = 0;
    size_t used = 0;
    size_t mask = 0;
};

// Whether f restricted by a partial assignment is the constant want (1 or
// 0), found by walking f's diagram without creating a node.
class restriction_test {
public:
    restriction_test(const bddpp_manager& m, const int* values, int want, restriction_memo& known)
        : m(m), values(values), want(want), known(known)
    {
        known.start();
    }
    // Until the walk first takes both branches of a node it follows one
    // path, which meets no node twice: only below such a node are answers
    // remembered.
    bool holds(int link, const bdd_node* node, bool branched = false)
    {
        while (!branched) {
            if (node->is_constant())
                return (link == 1) == (want == 1);
            const long i = m.Bdd_node_index(node);
            if (values[i] == 1) {
                node = node->get_then_node();
            } else if (values[i] == 0) {
                link *= node->get_else_link();
                node = node->get_else_node();
            } else {
                branched = true;
            }
        }
        if (node->is_constant())
            return (link == 1) == (want == 1);
        const uint64_t key = reinterpret_cast<uintptr_t>(node) << 1 | (link == -1);
        const std::pair<int*, bool> found = known.find(key);
        if (found.second)
            return *found.first != 0;
        const long i = m.Bdd_node_index(node);
        const int el = link * node->get_else_link();
        bool r;
        if (values[i] == 1)
            r = holds(link, node->get_then_node(), true);
        else if (values[i] == 0)
            r = holds(el, node->get_else_node(), true);
        else
            r = holds(link, node->get_then_node(), true) && holds(el, node->get_else_node(), true);
        // The table may have grown during the walk below: find the slot again.
        *known.find(key).first = r ? 1 : 0;
        return r;
    }

private:
    const bddpp_manager& m;
    const int* values;
    int want;
    restriction_memo& known;
};

// The greedy widening of a cube against g: the literals are freed in turn,
// each kept free when g restricted to the cube is still the constant want.
// When they come in increasing index, one walk of g's diagram from the top
// answers every test: before the test of the literal at index q, the nodes
// reached above q (through the literals kept, both branches of the free
// variables) are settled, and the test holds exactly when no node reached
// at q or below can lead to a value other than want, the node at q through
// either branch and the nodes below through the cube's own literals (those
// of the cube's first form: none below q is tested yet). Whether a node can
// lead there is found once per cube. Only the levels that hold a reached
// node are visited, in increasing index.
//
// One workspace serves the whole run (widening_space): its tables grow to
// the largest manager seen and each cube clears only what it filled, so that
// a function over thousands of variables costs what its cubes reach.
class ordered_widening {
public:
    // Numbers the nodes of (link, node), a function of m, for the widenings
    // that follow: the walks of each cube then mark nodes in arrays by number
    // instead of looking them up in tables.
    void prepare(const bddpp_manager& m, int link, const bdd_node* node);

    // Frees the literals of values at the increasing indices of order while
    // the prepared function restricted to the cube stays want; true when one
    // stayed free. Values holds 2 (no literal) outside order.
    bool widen(int want_value, int* values, const std::vector<long>& order);

private:
    struct vertex {
        long index; // of the node's variable, -1 for the constant
        uint32_t then_v, else_v;
        int else_link;
    };

    uint32_t number_of(const bddpp_manager& m, const bdd_node* node);

    static size_t slot(int link, uint32_t v) { return 2 * static_cast<size_t>(v) + (link == -1); }

    void next_stamp();

    // Adds a reached function; a constant other than want loses the cube.
    void reach(int link, uint32_t v);

    // Follows the reached nodes of the levels above q: one branch where
    // values keeps a literal, both where the variable is free.
    void settle_above(long q, const int* values);

    // Whether (link, v) restricted to the cube's first literals has a point
    // of value other than want.
    bool escapes_from(int link, uint32_t v);

    // The prepared function: its nodes by number (0 the constant).
    std::vector<vertex> vertices;
    std::unordered_map<const bdd_node*, uint32_t> number;
    std::vector<const bdd_node*> nodes; // while numbering
    int root_link = 1;
    uint32_t root = 0;
    // Marks of the current cube, by 2 * number + (complemented).
    std::vector<unsigned> seen_stamp, escape_stamp;
    std::vector<unsigned char> escape_value;
    unsigned stamp = 0;
    std::vector<std::vector<std::pair<int, uint32_t>>> levels;
    std::vector<int> cube;
    std::vector<long> filled;  // the levels holding a reached node
    std::vector<long> pending; // those not settled yet, as a heap of the least first
    int want = 1;
    bool lost = false;
    size_t escaping = 0;
};

// The run's widening workspace.
ordered_widening& widening_space();

} // namespace bddpp_cover_detail

#endif
