// The kernel's conjunction, with or without a table of computed results,
// and the fast engine's collection by a work list.
//
// Why memoising keeps every node number: the nodes that a conjunction finds
// or creates are exactly the nodes of its result's diagram, created children
// first. Computing the same conjunction again, while its result is alive,
// only finds those nodes again and creates none. A remembered result may be
// returned whenever the literal recursion would merely have found it, which
// is the case as long as no collection has freed a node since it was stored.
#include "bddpp.h"
#include "bddpp_tables.h"
#include "kelm_error.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <utility>

using std::endl;

// The recursion of Bdd_and and Bdd_or, with the table of computed results
// when memo is set: the same terminal cases, the same order of
// sub-computations and the same node creation either way.
template <bool memo>
bdd_node* bddpp_manager::apply_and(int a, bdd_node* x, int b, bdd_node* y, int& link)
{
    if (x == one_node) {
        link = a == 1 ? b : -1;
        return a == 1 ? y : one_node;
    }
    if (y == one_node) {
        link = b == 1 ? a : -1;
        return b == 1 ? x : one_node;
    }
    if (x == y) {
        if (a == b) {
            link = a;
            return x;
        }
        link = -1;
        return one_node;
    }
    bdd_node* r;
    if (memo) {
        // The conjunction commutes: one entry serves both operand orders.
        if (x->global_id > y->global_id) {
            std::swap(x, y);
            std::swap(a, b);
        }
        if (computed->find(x->global_id, a, y->global_id, b, generation, r, link))
            return r;
    }
    const long ix = id_to_index[x->var_id];
    const long iy = id_to_index[y->var_id];
    long top;
    int lt = 1, le = 1;
    bdd_node* t;
    bdd_node* e;
    if (ix < iy) {
        top = ix;
        t = apply_and<memo>(a, x->then_node, b, y, lt);
        e = apply_and<memo>(a * x->else_link, x->else_node, b, y, le);
    } else if (ix > iy) {
        top = iy;
        t = apply_and<memo>(b, y->then_node, a, x, lt);
        e = apply_and<memo>(b * y->else_link, y->else_node, a, x, le);
    } else {
        top = ix;
        t = apply_and<memo>(a, x->then_node, b, y->then_node, lt);
        e = apply_and<memo>(a * x->else_link, x->else_node, b * y->else_link, y->else_node, le);
    }
    int lr;
    if (t == e && lt == le) {
        r = t;
        lr = lt;
    } else {
        lr = 1;
        r = Find_or_create_bdd_node(top, lt, le, t, e, lr);
    }
    if (memo)
        computed->store(x->global_id, a, y->global_id, b, generation, r, lr);
    else if (r != one_node && id_to_index[r->var_id] < std::min(ix, iy))
        and_internal_error(a, x, b, y, lr, r);
    link = lr;
    return r;
}

bdd_node* bddpp_manager::Bdd_and(int a, bdd_node* x, int b, bdd_node* y, int& link)
{
    if (!x || !y) {
        std::ostringstream message;
        message << "ERROR: call bddpp_manager::Bdd_and() with null reference" << endl;
        message << "Bdd_and(" << static_cast<void*>(x) << "," << static_cast<void*>(y) << ")" << endl;
        kelm_internal_failure(message.str());
    }
    if (!policy.fast())
        return apply_and<false>(a, x, b, y, link);
    computed->fit(node_map->size());
    return apply_and<true>(a, x, b, y, link);
}

// f or g is the complement of (not f) and (not g): the conjunction finds or
// creates the nodes of the result's diagram, children first, then-children
// before else-children, which are the nodes of the disjunction's diagram in
// the same order.
bdd_node* bddpp_manager::Bdd_or(int a, bdd_node* x, int b, bdd_node* y, int& link)
{
    if (!x || !y) {
        kelm_internal_failure("ERROR: call bddpp_manager::Bdd_or() with null reference\n");
    }
    bdd_node* r;
    if (!policy.fast()) {
        r = apply_and<false>(-a, x, -b, y, link);
    } else {
        computed->fit(node_map->size());
        r = apply_and<true>(-a, x, -b, y, link);
    }
    link = -link;
    return r;
}

// Frees the same nodes as the literal passes: every unreferenced node that is
// not a variable's own node, then the children left unreferenced by them, and
// so on. Only the order of freeing differs, which nothing can observe.
void bddpp_manager::gc_fast()
{
    std::vector<bdd_node*> dead;
    node_map->for_each([&](const bdd_node_key&, bdd_node* n) {
        if (n->var_id != -1 && n != var_nodes[n->var_id] && n->refs <= 0)
            dead.push_back(n);
    });
    // A node about to be freed keeps mark -1 until it is deleted.
    for (bdd_node* n : dead)
        n->mark = -1;
    for (size_t i = 0; i < dead.size(); i++) {
        bdd_node* n = dead[i];
        for (bdd_node* child : {n->then_node, n->else_node}) {
            if (!child)
                continue;
            child->refs--;
            if (child->var_id >= 0 && child != var_nodes[child->var_id] && child->refs <= 0 && child->mark != -1) {
                child->mark = -1;
                dead.push_back(child);
            }
        }
    }
    node_map->erase_if([](const bdd_node* n) { return n->mark == -1; });
    for (bdd_node* n : dead) {
        n->then_node = nullptr;
        n->else_node = nullptr;
        delete n;
    }
    if (!dead.empty())
        generation++;
}
