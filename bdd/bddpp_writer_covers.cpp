// Covers for the writers while no node number is observed: the cube lists of
// every level, remembered by function, and the level-0 cover computed on the
// diagram itself.
//
// The level-0 cover takes the first path to 1 of the rest (then branches
// first), removes it from the rest, and starts again; each removal builds a
// new diagram. Here the same cubes come from f's diagram alone. For a node
// on v with cofactors g1 and g0, the rest keeps a node on v until its then
// part, g1 less the cubes taken from it so far, equals g0: the cubes are
// first those of g1's own cover with v, and then either, when that happens
// after j cubes, the cover of g0 without v, or else, once g1 is used up, the
// cover of g0 with not v. The then part equals g0 after j cubes exactly when
// g0 implies g1, none of those cubes meets g0, and together they count as
// many points as g1 less g0: j is found by counting points, in exact
// integers, along g1's cover.
#include "bddpp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// Cube lists by function (node global id and link) at levels 0 and 2; those
// of level 1 are the remembered level-1 covers (covers_done).
struct bdd_writer_covers {
    std::unordered_map<uint64_t, bdd_cube_lists> by_level[3];
};

namespace {

uint64_t key_of(int link, const bdd_node* node)
{
    return static_cast<uint64_t>(node->get_global_id()) << 1 | (link == -1 ? 1u : 0u);
}

// Unsigned integers of a fixed number of 64-bit words, low word first.
using big = std::vector<uint64_t>;

void add_power(big& x, size_t bit)
{
    for (size_t w = bit / 64; w < x.size(); w++) {
        const uint64_t add = w == bit / 64 ? uint64_t(1) << (bit % 64) : 1;
        x[w] += add;
        if (x[w] >= add)
            return;
    }
}

class level_0_cover {
public:
    explicit level_0_cover(bddpp_manager& m)
        : m(m), vars(static_cast<size_t>(m.Nb_vars())), words(vars / 64 + 1), values(vars, 2)
    {
    }

    // The cubes of f's cover, in order, as literal lists (index * 2 + value,
    // in increasing index).
    void cover(int link, const bdd_node* node, bdd_cube_lists& out)
    {
        std::vector<std::pair<long, int>> path;
        auto record = [&](const std::vector<std::pair<long, int>>& p) {
            for (const std::pair<long, int>& l : p)
                out.literals.push_back(static_cast<uint32_t>(l.first) << 1 | static_cast<uint32_t>(l.second));
            out.ends.push_back(out.literals.size());
            return true;
        };
        emit(link, node, LONG_MAX, path, record);
    }

private:
    // Emits at most limit cubes of the cover of (link, node), each as path
    // extended by its literals; the number emitted, or -1 once sink asks to
    // stop.
    template <class F>
    long emit(int link, const bdd_node* node, long limit, std::vector<std::pair<long, int>>& path, F& sink)
    {
        if (limit == 0)
            return 0;
        if (node->is_constant()) {
            if (link != 1)
                return 0;
            return sink(path) ? 1 : -1;
        }
        const long i = m.Bdd_node_index(node);
        const long j = collapse(link, node);
        path.emplace_back(i, 1);
        const long a = emit(link, node->get_then_node(), j < 0 ? limit : std::min(limit, j), path, sink);
        path.pop_back();
        if (a < 0)
            return -1;
        if (a == limit)
            return a;
        const int else_link = link * node->get_else_link();
        long b;
        if (j >= 0) {
            b = emit(else_link, node->get_else_node(), limit - a, path, sink);
        } else {
            path.emplace_back(i, 0);
            b = emit(else_link, node->get_else_node(), limit - a, path, sink);
            path.pop_back();
        }
        return b < 0 ? -1 : a + b;
    }

    // The number of cubes of the then part's cover after which it equals the
    // else part, -1 when it never does (before both are used up).
    long collapse(int link, const bdd_node* node)
    {
        const uint64_t key = key_of(link, node);
        auto found = collapsed.find(key);
        if (found != collapsed.end())
            return found->second;
        const bdd_node* t = node->get_then_node();
        const bdd_node* e = node->get_else_node();
        const int el = link * node->get_else_link();
        long j = -1;
        const bool zero_then = t->is_constant() && link != 1;
        const bool zero_else = e->is_constant() && el != 1;
        if (!zero_then && !zero_else && implies(el, e, link, t)) {
            big target = count(link, t);
            subtract(target, count(el, e));
            big sum(words, 0);
            long taken = 0;
            std::vector<std::pair<long, int>> path;
            auto step = [&](const std::vector<std::pair<long, int>>& p) {
                if (meets(p, el, e))
                    return false;
                add_power(sum, vars - p.size());
                ++taken;
                if (sum == target) {
                    j = taken;
                    return false;
                }
                return true;
            };
            emit(link, t, LONG_MAX, path, step);
        }
        collapsed.emplace(key, j);
        return j;
    }

    // The number of points of (link, node) over every variable.
    big count(int link, const bdd_node* node)
    {
        big positive;
        if (node->is_constant()) {
            positive.assign(words, 0);
            add_power(positive, vars);
        } else {
            auto found = counts.find(node);
            if (found != counts.end()) {
                positive = found->second;
            } else {
                positive = count(1, node->get_then_node());
                const big e = count(node->get_else_link(), node->get_else_node());
                uint64_t carry = 0;
                for (size_t w = 0; w < words; w++) {
                    const uint64_t s = positive[w] + e[w];
                    const uint64_t c1 = s < positive[w];
                    positive[w] = s + carry;
                    carry = c1 | (positive[w] < s);
                }
                for (size_t w = 0; w < words; w++)
                    positive[w] = positive[w] >> 1 | (w + 1 < words ? positive[w + 1] << 63 : carry << 63);
                counts.emplace(node, positive);
            }
        }
        if (link == 1)
            return positive;
        big all(words, 0);
        add_power(all, vars);
        subtract(all, positive);
        return all;
    }

    static void subtract(big& x, const big& y)
    {
        uint64_t borrow = 0;
        for (size_t w = 0; w < x.size(); w++) {
            const uint64_t d = x[w] - y[w];
            const uint64_t b1 = x[w] < y[w];
            x[w] = d - borrow;
            borrow = b1 | (d < borrow);
        }
    }

    // Whether (la, a) implies (lb, b).
    bool implies(int la, const bdd_node* a, int lb, const bdd_node* b)
    {
        if (a->is_constant())
            return la != 1 || (b->is_constant() && lb == 1);
        if (b->is_constant())
            return lb == 1;
        if (a == b)
            return la == lb;
        const std::pair<uint64_t, uint64_t> key(key_of(la, a), key_of(lb, b));
        auto found = implied.find(key);
        if (found != implied.end())
            return found->second;
        const long ia = m.Bdd_node_index(a);
        const long ib = m.Bdd_node_index(b);
        const long top = std::min(ia, ib);
        bool r = true;
        for (int side = 0; side < 2 && r; side++) {
            int l1 = la, l2 = lb;
            const bdd_node* x = a;
            const bdd_node* y = b;
            if (ia == top) {
                l1 = side == 0 ? la : la * a->get_else_link();
                x = side == 0 ? a->get_then_node() : a->get_else_node();
            }
            if (ib == top) {
                l2 = side == 0 ? lb : lb * b->get_else_link();
                y = side == 0 ? b->get_then_node() : b->get_else_node();
            }
            r = implies(l1, x, l2, y);
        }
        implied.emplace(key, r);
        return r;
    }

    // Whether the cube of the literals p shares a point with (link, node).
    bool meets(const std::vector<std::pair<long, int>>& p, int link, const bdd_node* node)
    {
        for (const std::pair<long, int>& l : p)
            values[l.first] = l.second;
        std::unordered_map<uint64_t, bool> known;
        const bool r = nonzero(link, node, known);
        for (const std::pair<long, int>& l : p)
            values[l.first] = 2;
        return r;
    }

    bool nonzero(int link, const bdd_node* node, std::unordered_map<uint64_t, bool>& known)
    {
        if (node->is_constant())
            return link == 1;
        const uint64_t key = key_of(link, node);
        auto found = known.find(key);
        if (found != known.end())
            return found->second;
        const int v = values[m.Bdd_node_index(node)];
        const int el = link * node->get_else_link();
        bool r;
        if (v == 1)
            r = nonzero(link, node->get_then_node(), known);
        else if (v == 0)
            r = nonzero(el, node->get_else_node(), known);
        else
            r = nonzero(link, node->get_then_node(), known) || nonzero(el, node->get_else_node(), known);
        known.emplace(key, r);
        return r;
    }

    struct pair_hash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& k) const
        {
            return static_cast<size_t>((k.first * 0x9E3779B97F4A7C15u) ^ k.second);
        }
    };

    bddpp_manager& m;
    size_t vars;
    size_t words;
    std::vector<int> values;
    std::unordered_map<uint64_t, long> collapsed;
    std::unordered_map<const bdd_node*, big> counts;
    std::unordered_map<std::pair<uint64_t, uint64_t>, bool, pair_hash> implied;
};

} // namespace

void bddpp_manager::sop_0_cubes(const bdd& f, bdd_cube_lists& out)
{
    level_0_cover cover(*this);
    cover.cover(f.link_type(), f.node(), out);
    for (uint32_t& l : out.literals)
        l = static_cast<uint32_t>(index_to_id[l >> 1]) << 1 | (l & 1);
}

bdd bddpp_manager::cube_of_literals(const uint32_t* from, const uint32_t* to)
{
    int link = 1;
    bdd_node* node = one_node;
    for (const uint32_t* l = to; l != from;) {
        --l;
        const long i = id_to_index[*l >> 1];
        int r = 1;
        if (*l & 1)
            node = Find_or_create_bdd_node(i, link, -1, node, one_node, r);
        else
            node = Find_or_create_bdd_node(i, -1, link, one_node, node, r);
        link = r;
    }
    return bdd(this, link, node);
}

void bddpp_manager::append_cubes(const bdd_cube_lists& cubes, bdd_list& out)
{
    size_t from = 0;
    for (size_t end : cubes.ends) {
        out.push_back(cube_of_literals(cubes.literals.data() + from, cubes.literals.data() + end));
        from = end;
    }
}

const bdd_cube_lists* bddpp_manager::writer_cover(const bdd& f, int level)
{
    if (!policy.free_nodes() || level < 0 || level > 2 || f.manager_ref() != this || f.node() == one_node)
        return nullptr;
    if (level == 1)
        return &sop_1_lists(f);
    if (!writer_covers)
        writer_covers = std::make_shared<bdd_writer_covers>();
    std::unordered_map<uint64_t, bdd_cube_lists>& done = writer_covers->by_level[level];
    const uint64_t key = key_of(f.link_type(), f.node());
    auto found = done.find(key);
    if (found != done.end())
        return &found->second;
    bdd_cube_lists cubes;
    if (level == 0)
        sop_0_cubes(f, cubes);
    else
        sop_2_lists(f, cubes);
    cubes.literals.shrink_to_fit();
    cubes.ends.shrink_to_fit();
    return &done.emplace(key, std::move(cubes)).first->second;
}
