// Operations built on the kernel: derived connectives, dependency queries,
// restriction and quantification, don't-care simplification, satisfying
// assignments and literal arrays, renaming and translation between managers.
#include "bddpp.h"
#include "bddpp_tables.h"
#include "kelm_error.h"
#include "kelm_reporter.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <unordered_map>

using std::endl;

// ---------------------------------------------------------------- derived connectives

bdd bddpp_manager::Bdd_xor(const bdd& f, const bdd& g)
{
    // Built from AND, OR and NOT alone as f·¬g + ¬f·g; for example f=1, g=0 makes the first term 1
    // and the second 0.
    const bdd ng = Bdd_not(g);
    const bdd f_ng = Bdd_and(f, ng);
    const bdd nf = Bdd_not(f);
    const bdd nf_g = Bdd_and(nf, g);
    return Bdd_or(f_ng, nf_g);
}

bdd bddpp_manager::Bdd_xnor(const bdd& f, const bdd& g)
{
    // The complement of XOR is 1 exactly where f and g agree, which is what Bdd_equiv tests
    // against the constant one.
    return Bdd_not(Bdd_xor(f, g));
}

bdd bddpp_manager::Bdd_nand(const bdd& f, const bdd& g)
{
    return Bdd_not(Bdd_and(f, g));
}

bdd bddpp_manager::Bdd_nor(const bdd& f, const bdd& g)
{
    return Bdd_not(Bdd_or(f, g));
}

bdd bddpp_manager::Bdd_implication(const bdd& f, const bdd& g)
{
    const bdd nf = Bdd_not(f);
    return Bdd_or(nf, g);
}

int bddpp_manager::Bdd_equiv(const bdd& f, const bdd& g)
{
    // Nonzero only when f and g agree on every assignment, because their XNOR then reduces to the
    // constant one.
    return Bdd_is_one_tautologic(Bdd_xnor(f, g));
}

int bddpp_manager::Bdd_imply(const bdd& f, const bdd& g)
{
    // f implies g exactly when ¬f + g holds everywhere; for example f = x·y and g = x gives ¬x +
    // ¬y + x, which is one.
    return Bdd_is_one_tautologic(Bdd_implication(f, g));
}

int bddpp_manager::Bdds_excl(const bdd& f, const bdd& g)
{
    // Disjointness: nonzero when no assignment satisfies both, so that f·g reduces to the constant
    // zero.
    return Bdd_is_zero_tautologic(Bdd_and(f, g));
}

int bddpp_manager::Bdd_is_cube(const bdd& f)
{
    // A null node is not a cube. Any node equal to one_node returns 1, whichever its link.
    if (!f.node())
        return 0;
    if (f.node() == one_node)
        return 1;
    // A node is a cube when one branch is constant zero and the other is a cube; for example x·¬y
    // has then branch ¬y and else branch 0.
    const bdd t = Bdd_then(f);
    const bdd e = Bdd_else(f);
    if (Bdd_is_zero_tautologic(t) && Bdd_is_cube(e))
        return 1;
    return Bdd_is_zero_tautologic(e) && Bdd_is_cube(t);
}

// ---------------------------------------------------------------- dependencies

uint32_t bddpp_manager::new_visit() const
{
    // Each walk takes a fresh stamp, so marking a node costs one store and no clearing pass is
    // needed between walks. Stamp 0 is never handed out, so cleared marks read as unvisited.
    if (++visit_stamp == 0) {
        // The stamps went round: no node may keep one that could come again.
        node_map->for_each([](const bdd_node_key&, bdd_node* n) { n->visit = 0; });
        one_node->visit = 0;
        std::fill(variable_visit.begin(), variable_visit.end(), 0);
        visit_stamp = 1;
    }
    return visit_stamp;
}

namespace {
// skip leaves the child's subgraph unwalked, descend pushes the child, and stop ends the whole
// walk with true.
enum class walk_step { skip, descend, stop };
}

// Walks the nodes below root depth first: step(c) on every child c that is
// not the constant tells whether to walk below c, or to stop the walk, which
// then returns true. step skips the nodes it has met already.
template <class F> static bool walk_below(const bdd_node* root, std::vector<const bdd_node*>& stack, F step)
{
    // The stack is reused between walks; a stopped walk leaves entries behind, so it is cleared
    // first.
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        const bdd_node* n = stack.back();
        stack.pop_back();
        // The root itself is never passed to step, only its children, and constant children carry
        // no variable.
        for (const bdd_node* child : {n->get_then_node(), n->get_else_node()}) {
            if (child->is_constant())
                continue;
            const walk_step next = step(child);
            if (next == walk_step::stop)
                return true;
            if (next == walk_step::descend)
                stack.push_back(child);
        }
    }
    return false;
}

std::shared_ptr<const std::vector<long>> bddpp_manager::support_of(const bdd_node* node) const
{
    // One shared empty support serves null and constant nodes, and they touch no cache.
    static const std::shared_ptr<const std::vector<long>> none = std::make_shared<const std::vector<long>>();
    if (!node || node->var_id < 0)
        return none;
    std::shared_ptr<const std::vector<long>> known = supports->find(node->global_id);
    if (known)
        return known;
    // variable_visit is indexed by variable id and is grown here to nb_vars when it falls short.
    if (variable_visit.size() < static_cast<size_t>(nb_vars))
        variable_visit.resize(nb_vars, 0);
    const uint32_t stamp = new_visit();
    // The root's variable is added here because walk_below hands only children to step.
    std::vector<long> ids{node->var_id};
    variable_visit[node->var_id] = stamp;
    walk_below(node, walk_stack, [&](const bdd_node* n) {
        // The node stamp keeps a shared subgraph from being walked twice; the variable stamp keeps
        // each id from being listed twice.
        if (n->visit == stamp)
            return walk_step::skip;
        n->visit = stamp;
        if (variable_visit[n->var_id] != stamp) {
            variable_visit[n->var_id] = stamp;
            ids.push_back(n->var_id);
        }
        return walk_step::descend;
    });
    // Kept sorted by id so that reads_variable can binary-search it and exists_common_variables
    // can merge two supports.
    std::sort(ids.begin(), ids.end());
    ids.shrink_to_fit();
    known = std::make_shared<const std::vector<long>>(std::move(ids));
    // The budget follows the nodes held: a few bytes each.
    supports->store(node->global_id, known, std::max<size_t>(size_t(1) << 18, 8 * node_map->size()));
    return known;
}

bool bddpp_manager::reads_variable(const bdd_node* node, long id) const
{
    // Null or constant nodes and ids outside [0, nb_vars) read no variable.
    if (!node || node->var_id < 0 || id < 0 || id >= nb_vars)
        return false;
    if (node->var_id == id)
        return true;
    const long target = id_to_index[id];
    // Children sit at greater index than their parent in the order, so a root below the target's
    // index cannot reach it.
    if (id_to_index[node->var_id] > target)
        return false;
    // A cached support answers directly. Otherwise a pruned walk runs, and that walk does not fill
    // the cache.
    const std::shared_ptr<const std::vector<long>> known = supports->find(node->global_id);
    if (known)
        return std::binary_search(known->begin(), known->end(), id);
    const uint32_t stamp = new_visit();
    return walk_below(node, walk_stack, [&](const bdd_node* n) {
        if (n->visit == stamp)
            return walk_step::skip;
        n->visit = stamp;
        const long index = id_to_index[n->var_id];
        // For a target at index 5, a node at index 3 is descended, one at 5 ends the walk with
        // true, and one at 7 is skipped with everything below it.
        return index == target ? walk_step::stop : index < target ? walk_step::descend : walk_step::skip;
    });
}

int bddpp_manager::Bdd_node_depends_on(const bdd_node* fnode, const bdd_node* vnode) const
{
    if (!fnode || !vnode || fnode->manager != this || vnode->manager != this) {
        // A null node or a node of another manager is reported and counts as no dependency.
        report_diagnostic("Error in bddpp_manager::Bdd_node_depends_on():  bad Bdd manager or bdd(s) not "
                          "initialized!");
        return 0;
    }
    // vnode is judged only by its top variable.
    if (vnode->var_id == fnode->var_id)
        return 1;
    return reads_variable(fnode, vnode->var_id);
}

int bddpp_manager::Bdd_depends_on(const bdd& f, const bdd& v) const
{
    // A foreign manager goes through the null case, so that it gets the same diagnostic and
    // returns 0.
    if (f.manager_ref() != this || v.manager_ref() != this)
        return Bdd_node_depends_on(nullptr, nullptr);
    return Bdd_node_depends_on(f.node(), v.node());
}

int bddpp_manager::Variable_awaited(const bdd& f, long index) const
{
    if (index < 0 || index >= nb_vars || !f.node())
        return 0;
    // index is a position in the variable order; it is turned into an id before the search.
    return reads_variable(f.node(), index_to_id[index]);
}

std::set<long> bddpp_manager::set_of_id_depend_on(const bdd& f) const
{
    if (f.manager_ref() != this) {
        std::ostringstream message;
        message << "Warning: call  bddpp_manager::set_of_id_depend_on() with a bad manager" << endl;
        message << "Awaited: " << static_cast<const void*>(this)
                << " found: " << static_cast<const void*>(f.manager_ref()) << endl;
        kelm_internal_failure(message.str());
    }
    const std::shared_ptr<const std::vector<long>> ids = support_of(f.node());
    // The cached vector is shared, so it is copied into a fresh set for the caller.
    return std::set<long>(ids->begin(), ids->end());
}

std::set<long> bddpp_manager::set_of_index_depend_on(const bdd& f) const
{
    std::set<long> indices;
    for (long id : set_of_id_depend_on(f))
        indices.insert(id_to_index[id]);
    return indices;
}

void bddpp_manager::Indices_depend_on(const bdd& f, std::vector<long>& out) const
{
    out.clear();
    if (f.manager_ref() != this)
        kelm_internal_failure("Warning: call  bddpp_manager::Indices_depend_on() with a bad manager\n");
    // out follows the id order of the support, so the indices it receives need not be sorted.
    for (long id : *support_of(f.node()))
        out.push_back(id_to_index[id]);
}

void bddpp_manager::Present_variables(const bdd& f, int* out) const
{
    // out must hold nb_vars entries, indexed by order position; entries outside the support are 0.
    std::fill(out, out + nb_vars, 0);
    const std::shared_ptr<const std::vector<long>> ids = support_of(f.node());
    for (long id : *ids)
        out[id_to_index[id]] = 1;
}

int bddpp_manager::exists_common_variables(const bdd& f, const bdd& g) const
{
    if (!f.node() || !g.node())
        return 0;
    const std::shared_ptr<const std::vector<long>> a = support_of(f.node());
    const std::shared_ptr<const std::vector<long>> b = support_of(g.node());
    auto i = a->begin();
    auto j = b->begin();
    // A linear merge of the two sorted supports. For {1,4,7} and {2,4}: 1<2 advances i, then 4>2
    // advances j, then 4==4 returns 1.
    while (i != a->end() && j != b->end()) {
        if (*i == *j)
            return 1;
        if (*i < *j)
            ++i;
        else
            ++j;
    }
    return 0;
}

// ---------------------------------------------------------------- restriction and quantification

std::pair<int, bdd_node*> bddpp_manager::cube_reduce_rec(int link, bdd_node* node, const int* values)
{
    // values is indexed by order position: 1 follows the then edge, 0 follows the else edge, and 2
    // keeps both. Then edges carry no link, so only the else link is multiplied in.
    if (node->var_id == -1)
        return {link, node};
    const long index = Bdd_node_index(node);
    if (values[index] == 1)
        return cube_reduce_rec(link, node->then_node, values);
    if (values[index] == 0)
        return cube_reduce_rec(link * node->else_link, node->else_node, values);
    const std::pair<int, bdd_node*> t = cube_reduce_rec(link, node->then_node, values);
    const std::pair<int, bdd_node*> e = cube_reduce_rec(link * node->else_link, node->else_node, values);
    // Equal cofactors mean the variable no longer matters; returning one of them keeps the result
    // reduced.
    if (t == e)
        return t;
    int l = 1;
    // Find_or_create_bdd_node sets l to the link under which the canonical node stands for the
    // pair.
    bdd_node* n = Find_or_create_bdd_node(index, t.first, e.first, t.second, e.second, l);
    return {l, n};
}

bdd bddpp_manager::Bdd_cube_reduce(const bdd& f, const bdd& cube)
{
    if (!f.node()) {
        kelm_internal_failure("Error in Bdd_cube_reduce(): bdd has a Null pointer!\n");
    }
    if (f.node() == one_node)
        return f;
    if (!cube.node()) {
        kelm_internal_failure("Error in Bdd_cube_reduce(): assertion has a Null pointer!\n");
    }
    // A cube on the constant node leaves f unchanged, whichever the link.
    if (cube.node() == one_node)
        return f;
    std::vector<int> values(nb_vars);
    Bdd_node_to_literals(cube.link_type(), cube.node(), values.data());
    const std::pair<int, bdd_node*> r = cube_reduce_rec(f.link_type(), f.node(), values.data());
    return bdd(this, r.first, r.second);
}

bdd bddpp_manager::Bdd_exist(const bdd& f, const bdd& v)
{
    // A non-literal v, or a v that f does not read, returns f untouched. Either polarity of v
    // works, since both cofactors are taken.
    if (!(Bdd_is_var(v) || Bdd_is_negvar(v)) || !Bdd_depends_on(f, v))
        return f;
    const bdd on = Bdd_cube_reduce(f, v);
    const bdd nv = Bdd_not(v);
    const bdd off = Bdd_cube_reduce(f, nv);
    // For example, f = x·y quantified over x gives y + 0 = y.
    return Bdd_or(on, off);
}

bdd bddpp_manager::Bdd_forall(const bdd& f, const bdd& v)
{
    if (!(Bdd_is_var(v) || Bdd_is_negvar(v)) || !Bdd_depends_on(f, v))
        return f;
    const bdd on = Bdd_cube_reduce(f, v);
    const bdd nv = Bdd_not(v);
    const bdd off = Bdd_cube_reduce(f, nv);
    // For example, f = x + y universally quantified over x gives 1 · y = y.
    return Bdd_and(on, off);
}

bdd bddpp_manager::Bdd_reduce(const bdd& f, const bdd& c)
{
    // With no shared variable, restricting to c cannot change f.
    if (!exists_common_variables(f, c))
        return f;
    if (Bdd_is_cube(c))
        return Bdd_cube_reduce(f, c);
    // Conjunction of the restrictions of f on the disjoint path cubes of c.
    bdd r = Bdd_one();
    bdd rest = c;
    // Each pass takes one path cube of what remains of c and removes it, so the cubes are disjoint
    // and the loop ends. For c = x + y, the first cube is x and the second is ¬x·y.
    while (!Bdd_is_zero_tautologic(rest)) {
        const bdd m = Bdd_satisfy(rest);
        // Bdd_satisfy is expected to yield a cube; anything else is a hard failure that prints its
        // structure.
        if (!Bdd_is_cube(m)) {
            std::ostringstream message;
            message << "ERROR about !!!" << endl;
            Print_bdd_structure(message, m);
            kelm_internal_failure(message.str());
        }
        const bdd fm = Bdd_cube_reduce(f, m);
        r = Bdd_and(r, fm);
        const bdd nm = Bdd_not(m);
        rest = Bdd_and(rest, nm);
    }
    return r;
}

bdd bddpp_manager::Bdd_eval(const bdd& f, const int* values)
{
    bdd r = f;
    // values is indexed by order position, and a 2 leaves that variable free, so the result can
    // stay non-constant.
    for (long i = 0; i < nb_vars; i++) {
        if (values[i] == 1) {
            const bdd v = Bdd_var_by_index(i);
            r = Bdd_cube_reduce(r, v);
        } else if (values[i] == 0) {
            const bdd nv = Bdd_not(Bdd_var_by_index(i));
            r = Bdd_cube_reduce(r, nv);
        }
    }
    return r;
}

// ---------------------------------------------------------------- simplification

bdd bddpp_manager::Bdd_simplify(const bdd& f, const bdd& c)
{
    if (!f.node() || f.node() == one_node)
        return f;
    const std::shared_ptr<const std::vector<long>> ids = support_of(f.node());
    // Under the free-nodes policy, the run search replaces one quantification and one disjointness
    // test per variable.
    if (policy.free_nodes())
        return simplify_by_runs(f, c, *ids);
    bdd r = f;
    // Each quantification only enlarges r, so r still contains f, and it is kept only while r·c
    // stays zero. For f = x·y and c = ¬x·y, dropping x meets c, while dropping y gives x, which is
    // kept.
    for (long id : *ids) {
        const bdd v = Bdd_var_by_id(id);
        const bdd e = Bdd_exist(r, v);
        if (Bdds_excl(e, c))
            r = e;
    }
    return r;
}

// f quantified existentially over the variables of marked indices, the
// last of them at index last.
static bdd exist_marked(bddpp_manager& m, const bdd& f, const std::vector<char>& marked, long last,
                        std::unordered_map<uint64_t, bdd>& done)
{
    // Constants have nothing to quantify.
    if (f.node()->is_constant())
        return f;
    const long i = m.Bdd_node_index(f.node());
    // Children lie deeper in the order, so nothing marked remains below a node past last, and the
    // node is returned unchanged.
    if (i > last)
        return f;
    // f and ¬f share a node, so the link sign goes into the low bit of the key.
    const uint64_t key = static_cast<uint64_t>(f.global_id()) << 1 | (f.link_type() == -1 ? 1u : 0u);
    auto found = done.find(key);
    if (found != done.end())
        return found->second;
    const bdd t = exist_marked(m, m.Bdd_then(f), marked, last, done);
    const bdd e = exist_marked(m, m.Bdd_else(f), marked, last, done);
    // A marked variable is replaced by the OR of its cofactors. Any other variable's node is
    // rebuilt over the new branches by Bdd_ite at index i.
    const bdd r = marked[i] ? m.Bdd_or(t, e) : m.Bdd_ite(1, i, t, e);
    done.emplace(key, r);
    return r;
}

// The quantification of the variables in turn keeps each one whose removal
// would meet c. Once r meets c no further removal can leave it, and once a
// set of variables can go together each of them can go in turn: so from
// each variable the longest run that can go together is found by doubling
// its length, then halving the last step, and the variable after it stays.
bdd bddpp_manager::simplify_by_runs(const bdd& f, const bdd& c, const std::vector<long>& ids)
{
    // Indexed by order position. Between calls to quantified every entry is 0 again.
    std::vector<char> marked(static_cast<size_t>(nb_vars), 0);
    auto quantified = [&](const bdd& g, size_t from, size_t to) {
        if (from >= to)
            return g;
        long last = -1;
        for (size_t k = from; k < to; k++) {
            const long i = id_to_index[ids[k]];
            marked[i] = 1;
            last = std::max(last, i);
        }
        // A fresh memo on each call, because its results hold only for this marked set.
        std::unordered_map<uint64_t, bdd> done;
        const bdd r = exist_marked(*this, g, marked, last, done);
        for (size_t k = from; k < to; k++)
            marked[id_to_index[ids[k]]] = 0;
        return r;
    };
    bdd r = f;
    const size_t n = ids.size();
    size_t at = 0;
    while (at < n) {
        // cur: r quantified over ids[at, good), which can all go.
        bdd cur = r;
        // bad = n+1 means no failing prefix has been found yet.
        size_t good = at, step = 1, bad = n + 1;
        while (good < n) {
            const size_t to = std::min(n, good + step);
            const bdd next = quantified(cur, good, to);
            if (!Bdds_excl(next, c)) {
                bad = to;
                break;
            }
            cur = next;
            good = to;
            step *= 2;
        }
        // Everything from at onward could go, so no variable after it stays.
        if (bad > n)
            return cur;
        // The first variable that stays lies in [good, bad).
        while (bad - good > 1) {
            const size_t mid = good + (bad - good) / 2;
            const bdd next = quantified(cur, good, mid);
            if (Bdds_excl(next, c)) {
                cur = next;
                good = mid;
            } else {
                bad = mid;
            }
        }
        r = cur;
        // ids[good] is the variable that stays. For n = 10 with ids[6] staying: steps reach good =
        // 3, bad = 7; halving gives mid = 5 (ok) and mid = 6 (ok), so good = 6 and the next run
        // starts at 7.
        at = good + 1;
    }
    return r;
}

bdd bddpp_manager::Bdd_simplify3(const bdd& f, const bdd& c)
{
    if (!f.node() || f.node() == one_node)
        return f;
    if (policy.free_nodes())
        return simplify3_fast(f, c);
    bdd_list primes;
    // Each prime is widened on its own by dropping variables while it stays disjoint from c, and
    // the widened primes are ORed together.
    Bdd_prime_implicants(f, primes);
    bdd r = Bdd_zero();
    for (bdd p : primes) {
        const std::shared_ptr<const std::vector<long>> ids = support_of(p.node());
        for (long id : *ids) {
            const bdd v = Bdd_var_by_id(id);
            const bdd e = Bdd_exist(p, v);
            // For example, prime x·y with c = ¬x: dropping x gives y, which meets c; dropping y
            // gives x, which is disjoint, so p becomes x.
            if (Bdds_excl(e, c))
                p = e;
        }
        r = Bdd_or(r, p);
    }
    return r;
}

// ---------------------------------------------------------------- assignments and literals

int bddpp_manager::Bdd_OneSat(bdd_node* node, int link, int* values)
{
    if (!node) {
        kelm_internal_failure("ERROR: call bddpp_manager::Bdd_OneSat() with null reference\n");
    }
    // At a constant, success means the accumulated link makes it one rather than zero.
    if (node->var_id == -1)
        return link == 1;
    const long index = Bdd_node_index(node);
    // The then branch is tried first; the else branch is tried only if it fails, under the
    // multiplied else link.
    values[index] = 1;
    if (Bdd_OneSat(node->then_node, link, values))
        return 1;
    values[index] = 0;
    return Bdd_OneSat(node->else_node, link * node->else_link, values);
}

bdd bddpp_manager::Bdd_satisfy(const bdd& f)
{
    // Starting from 2 leaves every variable off the chosen path free, so the cube returned can be
    // larger than one minterm.
    std::vector<int> values(nb_vars, 2);
    Bdd_OneSat(f.node(), f.link_type(), values.data());
    return Literals_to_bdd(values.data());
}

bdd bddpp_manager::Literals_to_bdd(const int* values)
{
    // Literals are ANDed in index order; an all-2 array gives the constant one.
    bdd r = Bdd_one();
    for (long i = 0; i < nb_vars; i++) {
        if (values[i] == 1) {
            const bdd v = Bdd_var_by_index(i);
            r = Bdd_and(r, v);
        } else if (values[i] == 0) {
            const bdd nv = Bdd_not(Bdd_var_by_index(i));
            r = Bdd_and(r, nv);
        }
    }
    return r;
}

void bddpp_manager::Bdd_to_literals(const bdd& f, int* values)
{
    Bdd_node_to_literals(f.link_type(), f.node(), values);
}

void bddpp_manager::Bdd_node_to_literals(int link, bdd_node* node, int* values)
{
    // The array is reset first, so any early return leaves every variable free.
    std::fill(values, values + nb_vars, 2);
    if (!node) {
        report_diagnostic("Warning: bddpp_manager::Bdd_node_to_literals() call with a NULL bdd node !");
        return;
    }
    if (node == one_node) {
        // Constant one has no literals to give. Constant zero returns all 2.
        if (link == 1) {
            kelm_internal_failure("ERROR in  bddpp_manager::Bdd_node_to_literals() :\nconstant 1 is not a literal ...\n");
        }
        return;
    }
    while (node != one_node) {
        const long index = Bdd_node_index(node);
        // Both children constant: the last literal, positive under link 1 and negative under link
        // -1.
        if (node->then_node == one_node && node->else_node == one_node) {
            values[index] = link == 1 ? 1 : 0;
            return;
        }
        // A then branch on one_node is zero under link -1 in a cube, so the literal is negative
        // and the walk follows the else edge.
        if (node->then_node == one_node) {
            if (link != -1)
                report_diagnostic("Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...");
            values[index] = 0;
            link = link * node->else_link;
            node = node->else_node;
            continue;
        }
        // Otherwise the else branch must be the constant zero, with one_node reached under a
        // combined link of -1; the literal is positive.
        if (node->else_node != one_node)
            report_diagnostic("Warning 2: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...");
        else if (link * node->else_link != -1)
            report_diagnostic("Warning 3: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...");
        values[index] = 1;
        node = node->then_node;
    }
}

// ---------------------------------------------------------------- renaming and translation

bdd bddpp_manager::Bdd_replace_vars(const bdd& f, const long* new_index)
{
    if (!f.node() || f.node() == one_node)
        return f;
    // new_index maps each old order position to a new one. Rebuilding with Bdd_ite keeps the
    // result canonical even when the new order differs.
    const long i = Bdd_if_index(f);
    const bdd v = Bdd_var_by_index(new_index[i]);
    const bdd t = Bdd_replace_vars(Bdd_then(f), new_index);
    const bdd e = Bdd_replace_vars(Bdd_else(f), new_index);
    return Bdd_ite(v, t, e);
}

// (link, node) of the translation of a node of src into dst.
static std::pair<int, bdd_node*> translate_by_name(bddpp_manager* dst, bddpp_manager* src, bdd_node* node)
{
    if (node == src->Bdd_node_one())
        return {1, dst->Bdd_node_one()};
    const String name = src->Name_var_by_id(node->get_var_id());
    // Variables are matched by name, not by id, between the two managers.
    bdd_node* v = dst->New_node_var_last(name);
    const std::pair<int, bdd_node*> t = translate_by_name(dst, src, node->get_then_node());
    std::pair<int, bdd_node*> e = translate_by_name(dst, src, node->get_else_node());
    // The source node's else link is carried onto the translated else branch.
    e.first *= node->get_else_link();
    const long iv = dst->Bdd_node_index(v);
    bdd_node* one = dst->Bdd_node_one();
    // When the variable lies above both translated children in dst's order, the node is built
    // directly; otherwise AND and OR rebuild it in dst's order.
    if (t.second != one && e.second != one && iv < dst->Bdd_node_index(t.second) &&
        iv < dst->Bdd_node_index(e.second)) {
        int link = 1;
        bdd_node* n = dst->Find_or_create_bdd_node(iv, t.first, e.first, t.second, e.second, link);
        return {link, n};
    }
    const bdd vf(dst, 1, v);
    const bdd tf(dst, t.first, t.second);
    const bdd ef(dst, e.first, e.second);
    const bdd on = dst->Bdd_and(vf, tf);
    const bdd nv = dst->Bdd_not(vf);
    const bdd off = dst->Bdd_and(nv, ef);
    const bdd r = dst->Bdd_or(on, off);
    return {r.link_type(), r.node()};
}

bdd Bdd_isomorphe_by_name(bddpp_manager* dst, bddpp_manager* src, const bdd& f)
{
    if (!dst || !src || !f.node()) {
        report_diagnostic("ERROR: Bad call of Bdd_isomorphe_by_name() !");
        return bdd();
    }
    const std::pair<int, bdd_node*> r = translate_by_name(dst, src, f.node());
    // f's own link is applied last, over the translation of its node.
    return bdd(dst, f.link_type() * r.first, r.second);
}

bdd bddpp_manager::Bdd_compose(const bdd& f, const bdd& v, const bdd& g)
{
    // v must be a positive variable; anything else gives zero after a warning.
    if (!Bdd_is_var(v)) {
        report_diagnostic("Warning in bddpp_manager::Bdd_compose(): second parametre is not a variable!");
        return Bdd_zero();
    }
    if (!f.node() || f.node() == one_node)
        return f;
    const bdd top = Bdd_if(f);
    const bdd t = Bdd_compose(Bdd_then(f), v, g);
    const bdd e = Bdd_compose(Bdd_else(f), v, g);
    // At the node testing v, g takes its place as the test over the composed branches.
    if (top == v)
        return Bdd_ite(g, t, e);
    return Bdd_ite(top, t, e);
}

bdd bddpp_manager::Bdd_keep_first_variables(const bdd& f, long n)
{
    if (!f.node() || f.node() == one_node)
        return f;
    // Any subfunction whose top index is n or more becomes one. This only enlarges it, so f
    // implies the result.
    if (Bdd_if_index(f) >= n)
        return Bdd_one();
    const bdd top = Bdd_if(f);
    const bdd t = Bdd_keep_first_variables(Bdd_then(f), n);
    const bdd e = Bdd_keep_first_variables(Bdd_else(f), n);
    return Bdd_ite(top, t, e);
}

bdd bddpp_manager::Bdd_one_implicant(const bdd& f)
{
    if (!f.node() || f.node() == one_node || Bdd_is_var(f) || Bdd_is_negvar(f))
        return f;
    const bdd x = Bdd_if(f);
    const bdd t = Bdd_then(f);
    const bdd e = Bdd_else(f);
    // A branch that is constant one lets the top literal alone imply f.
    if (Bdd_is_one_tautologic(t))
        return x;
    if (Bdd_is_one_tautologic(e))
        return Bdd_not(x);
    // Take the then branch unless it is zero, or unless the else branch has the smaller support.
    // The recursion ANDs one literal per level, so the result is a cube that implies f.
    const bool take_then = Bdd_is_zero_tautologic(e) ||
                           (!Bdd_is_zero_tautologic(t) && support_of(t.node())->size() <= support_of(e.node())->size());
    const bdd literal = take_then ? x : Bdd_not(x);
    const bdd rest = Bdd_one_implicant(take_then ? t : e);
    return Bdd_and(literal, rest);
}

bdd bddpp_manager::Minterm(long i, int n, const bdd* vars)
{
    if (i < 0)
        return Bdd_zero();
    bdd r = Bdd_one();
    for (int k = 0; k < n; k++) {
        // Bit k of i picks the polarity of vars[k]; for i=5, n=3 this gives
        // vars[0]·¬vars[1]·vars[2].
        const bdd literal = ((i >> k) & 1) ? vars[k] : Bdd_not(vars[k]);
        r = Bdd_and(r, literal);
    }
    return r;
}

long bddpp_manager::Id_function_by_bdd(const bdd& f, int n, const bdd* vars)
{
    // At most 5 variables, so the 2^5 = 32 minterm bits fit in the long.
    if (n < 0 || n > 5) {
        report_diagnostic("In bddpp_manager::Id_function_by_bdd(): number of variables (" + std::to_string(n) +
                          ") too big! avorted ...");
        return 0;
    }
    long t = 0;
    // Bit i is set when minterm i implies f; for f = vars[0] and n = 2, minterms 1 and 3 give t =
    // 10.
    for (long i = 0; i < (1L << n); i++) {
        const bdd m = Minterm(i, n, vars);
        if (Bdd_imply(m, f))
            t |= 1L << i;
    }
    return t;
}

bdd bddpp_manager::Bdd_function_by_id(long t, int n, const bdd* vars)
{
    bdd r = Bdd_zero();
    // The inverse of Id_function_by_bdd: t = 10 with n = 2 ORs minterms 1 and 3, giving vars[0].
    for (long i = 0; i < (1L << n) && i < 64; i++) {
        if ((t >> i) & 1) {
            const bdd m = Minterm(i, n, vars);
            r = Bdd_or(r, m);
        }
    }
    return r;
}

void bddpp_manager::Bdd_truth_table(const bdd& f, int n, const bdd* vars, bdd* out)
{
    // out needs 2^n slots; each gets f restricted to that minterm, which is constant only if f
    // reads no other variable.
    for (long i = 0; i < (1L << n); i++) {
        const bdd m = Minterm(i, n, vars);
        out[i] = Bdd_cube_reduce(f, m);
    }
}

static int eval_for_literal(const bddpp_manager* m, int link, const bdd_node* node, const int* values)
{
    // Three-valued result: 1 or 0 when the assignment decides f, and 2 when the result still
    // depends on free variables.
    if (node && node->get_var_id() == -1)
        return link == 1 ? 1 : 0;
    const long index = m->Bdd_node_index(node);
    if (index < 0 || index >= m->Nb_vars()) {
        report_diagnostic("error in bddpp_manager::Bdd_eval(): unknown bdd type ...");
        return 2;
    }
    const int value = values[index];
    // A 0 skips the then branch. For a free variable both branches are evaluated; for x·y with x=1
    // and y free, this gives 2.
    const int t = value == 0 ? 2 : eval_for_literal(m, link, node->get_then_node(), values);
    if (value == 1)
        return t;
    const int e = eval_for_literal(m, link * node->get_else_link(), node->get_else_node(), values);
    if (value == 0)
        return e;
    return t == e ? t : 2;
}

int bddpp_manager::Bdd_eval_for_literal(const bdd& f, const int* values) const
{
    return eval_for_literal(this, f.link_type(), f.node(), values);
}
