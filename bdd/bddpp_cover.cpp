// Covers: the ternary decision tree, prime and essential implicants, and the
// sums of products of every optimisation level.
#include "bddpp.h"
#include "kelm_error.h"
#include "kelm_reporter.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

using std::endl;

// ---------------------------------------------------------------- Tdd

Tdd::Tdd(bddpp_manager* m, const bdd& f)
    : manager(m), top(), then_child(nullptr), else_child(nullptr), dont_care_child(nullptr)
{
    // Without a manager the node stays a leaf with a default top and null children, so the walks
    // and printing below return at once for it.
    if (!manager) {
        report_diagnostic("in Tdd::Tdd() : error: bdd manager not yet created !");
        return;
    }
    // A constant function ends the recursion: top keeps f itself and all three children stay null,
    // which the destructor and both walks rely on.
    if (manager->Bdd_is_tautology(f)) {
        top = f;
        return;
    }
    // For a non-constant f, top holds what Bdd_if returns, and the then and else children are
    // built from the matching cofactors of f.
    top = manager->Bdd_if(f);
    const bdd t = manager->Bdd_then(f);
    then_child = new Tdd(manager, t);
    const bdd e = manager->Bdd_else(f);
    else_child = new Tdd(manager, e);
    // The third child is built from the conjunction of both cofactors, the part of f that holds
    // whichever value the top variable takes, so cubes found under it need no literal for that
    // variable.
    const bdd both = manager->Bdd_and(t, e);
    dont_care_child = new Tdd(manager, both);
}

// Each node owns its three children; on a leaf they are null and deleting null does nothing, so no
// check is needed.
Tdd::~Tdd()
{
    delete then_child;
    delete else_child;
    delete dont_care_child;
}

// Carries down the cube of literals chosen on the path; each cube that reaches a one leaf is added
// to list as an implicant.
void Tdd::Bdd_implicants_loc(const bdd& cube, bdd_list& list) const
{
    // A zero leaf contributes nothing, and neither does a tree built without a manager.
    if (!manager || manager->Bdd_is_zero_tautologic(top))
        return;
    if (manager->Bdd_is_one_tautologic(top)) {
        // If some listed cube satisfies Bdd_imply against the new cube, only the first such entry
        // is overwritten by the new cube and the walk returns; otherwise the cube is appended.
        for (bdd& e : list) {
            if (manager->Bdd_imply(e, cube)) {
                e = cube;
                return;
            }
        }
        list.push_back(cube);
        return;
    }
    // The then branch conjoins top to the cube, the else branch conjoins its negation, and the
    // don't-care branch passes the cube unchanged.
    const bdd on = manager->Bdd_and(cube, top);
    then_child->Bdd_implicants_loc(on, list);
    const bdd not_top = manager->Bdd_not(top);
    const bdd off = manager->Bdd_and(cube, not_top);
    else_child->Bdd_implicants_loc(off, list);
    dont_care_child->Bdd_implicants_loc(cube, list);
}

void Tdd::Print_bdd_structure(std::ostream& out, int indent) const
{
    // A negative indent gives an empty margin.
    const String margin(indent > 0 ? indent : 0, ' ');
    if (!manager)
        return;
    // Leaves print 1 for the one constant and 0 for any other constant.
    if (manager->Bdd_is_tautology(top)) {
        out << margin << (manager->Bdd_is_one_tautologic(top) ? "1" : "0") << endl;
        return;
    }
    // Branches are printed in the order the constructor built them, each nested two spaces deeper.
    const String name = manager->Name_var_by_bdd(top);
    out << margin << "if " << name << endl;
    then_child->Print_bdd_structure(out, indent + 2);
    out << margin << "else if !" << name << endl;
    else_child->Print_bdd_structure(out, indent + 2);
    out << margin << "dont care" << endl;
    dont_care_child->Print_bdd_structure(out, indent + 2);
}

// ---------------------------------------------------------------- implicants

void bddpp_manager::Bdd_prime_implicants(const bdd& f, bdd_list& out)
{
    // out is cleared first, so results never pile up across calls.
    out.clear();
    // A constant f, zero included, is returned as its own single entry.
    if (Bdd_is_tautology(f)) {
        out.push_back(f);
        return;
    }
    // free_nodes is checked before fast; the full ternary tree is built only when neither policy
    // holds.
    if (policy.free_nodes()) {
        prime_implicants_walk(f, out);
        return;
    }
    if (policy.fast()) {
        prime_implicants_tdd_dag(f, out);
        return;
    }
    bdd_list list;
    {
        const Tdd tree(this, f);
        // The walk starts from the constant-one cube, so every cube holds only literals chosen on
        // its path.
        tree.Bdd_implicants_loc(Bdd_one(), list);
    }
    keep_unimplied(list, out);
}

void bddpp_manager::keep_unimplied(bdd_list& list, bdd_list& out)
{
    // Each entry that satisfies Bdd_imply against an earlier one is set to zero in place, then
    // zeros are skipped; survivors keep their relative order.
    for (size_t i = 0; i < list.size(); i++)
        for (size_t j = i + 1; j < list.size(); j++)
            if (Bdd_imply(list[j], list[i]))
                list[j] = Bdd_zero();
    for (const bdd& e : list)
        if (!Bdd_is_zero_tautologic(e))
            out.push_back(e);
}

void bddpp_manager::Bdd_essential_implicants(const bdd& f, bdd_list& essential, bdd_list& others)
{
    // Both outputs are cleared before filling.
    essential.clear();
    others.clear();
    bdd_list primes;
    Bdd_prime_implicants(f, primes);
    // Under free_nodes the primes go to essential_fast instead of the pairwise test below.
    if (policy.free_nodes()) {
        essential_fast(primes, essential, others);
        return;
    }
    // A prime is kept as essential when the OR of all other primes differs from f; with primes p0,
    // p1, p2 and p1 OR p2 equal to f, p0 goes to others. This costs about n squared ORs.
    for (size_t i = 0; i < primes.size(); i++) {
        bdd rest = Bdd_zero();
        for (size_t j = 0; j < primes.size(); j++)
            if (j != i)
                rest = Bdd_or(rest, primes[j]);
        if (rest == f)
            others.push_back(primes[i]);
        else
            essential.push_back(primes[i]);
    }
}

// ---------------------------------------------------------------- sums of products

void bddpp_manager::Bdd_sop(const bdd& f, bdd_list& out, int level)
{
    // A bdd tied to another manager ends in kelm_internal_failure, with both manager addresses in
    // the message.
    if (f.manager_ref() != this) {
        std::ostringstream message;
        message << "ERROR in bddpp_manager::Bdd_sop():" << endl;
        message << "   bdd is not allocated or associated with a bad BDD manager: awaited "
                << static_cast<const void*>(this) << " found: " << static_cast<const void*>(f.manager_ref())
                << " ..." << endl;
        kelm_internal_failure(message.str());
    }
    // Levels 1, 2 and 3 pick the refined covers; every other level, negative ones included, falls
    // to level 0.
    switch (level) {
    case 1:
        Bdd_sop_1(f, out);
        break;
    case 2:
        Bdd_sop_2(f, out);
        break;
    case 3:
        Bdd_sop_2plus(f, out);
        break;
    default:
        Bdd_sop_0(f, out);
        break;
    }
}

void bddpp_manager::Bdd_sop_0(const bdd& f, bdd_list& out)
{
    out.clear();
    // One yields itself as the single cube; zero skips writer_cover and the loop below, leaving
    // out empty.
    if (Bdd_is_one_tautologic(f)) {
        out.push_back(f);
        return;
    }
    // Where no node number is observed, the same cubes come from f's diagram
    // without building the rests.
    if (const bdd_cube_lists* cubes = Bdd_is_zero_tautologic(f) ? nullptr : writer_cover(f, 0)) {
        append_cubes(*cubes, out);
        return;
    }
    // Each pass takes a satisfying cube from rest and removes it, so the cubes are pairwise
    // disjoint and the loop stops once rest is zero.
    bdd rest = f;
    while (!Bdd_is_zero_tautologic(rest)) {
        const bdd m = Bdd_satisfy(rest);
        const bdd not_m = Bdd_not(m);
        rest = Bdd_and(rest, not_m);
        out.push_back(m);
    }
}

void bddpp_manager::Bdd_sop_1(const bdd& f, bdd_list& out)
{
    out.clear();
    // One is detected by comparing the node with one_node.
    if (f.node() == one_node) {
        out.push_back(f);
        return;
    }
    if (policy.free_nodes()) {
        sop_1_fast(f, out);
        return;
    }
    bdd_list cubes;
    Bdd_sop_0(f, cubes);
    // Drop each literal whose removal keeps the cube inside f.
    std::vector<int> present(nb_vars);
    for (bdd& m : cubes) {
        Present_variables(m, present.data());
        for (long i = 0; i < nb_vars; i++) {
            if (!present[i])
                continue;
            const bdd v = Bdd_var_by_index(i);
            // wider is m with variable i quantified away; it replaces m when Bdd_reduce(f, wider)
            // is the constant one. Variables are tried in index order, so the surviving literals
            // depend on that order.
            const bdd wider = Bdd_exist(m, v);
            if (Bdd_is_one_tautologic(Bdd_reduce(f, wider)))
                m = wider;
        }
    }
    // Zeroed cubes remain in the list as zero, so later tests see the reduced set; two cubes that
    // cover each other's part cannot both be dropped.
    for (size_t i = 0; i < cubes.size(); i++) {
        bdd rest = Bdd_zero();
        for (size_t j = 0; j < cubes.size(); j++)
            if (j != i)
                rest = Bdd_or(rest, cubes[j]);
        if (rest == f)
            cubes[i] = Bdd_zero();
    }
    for (const bdd& m : cubes)
        if (!Bdd_is_zero_tautologic(m))
            out.push_back(m);
}

void bddpp_manager::Bdd_sop_2(const bdd& f, bdd_list& out)
{
    out.clear();
    // Where no node number is observed, the cover is found on cubes as bit
    // sets and remembered.
    if (const bdd_cube_lists* cubes = writer_cover(f, 2)) {
        append_cubes(*cubes, out);
        return;
    }
    bdd_list essential, others;
    // Essential primes always come first in out.
    Bdd_essential_implicants(f, essential, others);
    bdd cover = Bdd_zero();
    for (const bdd& p : essential) {
        out.push_back(p);
        cover = Bdd_or(cover, p);
    }
    // First the primes that add a part disjoint from the cover, then, once
    // none is left, those that still add something.
    bool stalled = false;
    // Each pass adds the first other prime for which Bdds_excl(p, cover) holds and rescans; a pass
    // that adds nothing sets stalled.
    while (cover != f) {
        const bdd before = cover;
        for (const bdd& p : others) {
            if (Bdds_excl(p, cover)) {
                out.push_back(p);
                cover = Bdd_or(cover, p);
                break;
            }
        }
        if (cover == before) {
            stalled = true;
            break;
        }
    }
    if (stalled) {
        // Second phase: in list order, any prime that widens the cover is added, stopping as soon
        // as cover equals f.
        for (const bdd& p : others) {
            if (cover == f)
                break;
            const bdd wider = Bdd_or(cover, p);
            if (wider != cover) {
                out.push_back(p);
                cover = wider;
            }
        }
    }
    bdd_list shorter;
    // The level-1 cover is also built and kept only when it has strictly fewer cubes; ties keep
    // the prime-based cover.
    Bdd_sop_1(f, shorter);
    if (shorter.size() < out.size())
        out = shorter;
}

// Covers of four-variable functions over the variables of indices 0 to 3
// (a, b, c, d); ~ negates a literal. The functions are pairwise different.
static const char* const sop_table[] = {
    "~b c, ~b d, a c, ~a d, b ~c ~d",
    "a ~b ~c, ~c d, a b c, ~a c ~d, ~b d",
    "b c, a ~b ~d, ~c d, ~a c",
    "c d, b ~c ~d, a ~b, ~a c, ~a d",
    "~a c, ~a d, ~b c, b d, a ~c ~d",
    "~a b ~c, a ~b ~d, ~a ~b c, b d, ~c d, a b c",
    "a ~b ~d, a b d, ~a b ~c, ~a ~b d, a c, c ~d",
    "b ~d, ~b c, a ~c d, ~a b",
    "~b c, a c, a ~b ~d, ~a b ~d, b ~c d",
    "a c, ~b c, ~a b ~c, a ~d, ~b d",
    "b c, ~a b, ~a c, a ~b ~d, ~b ~c d",
    "~a d, b ~d, a c, a ~b",
    "a b, a ~c, c ~d, ~a ~b d",
    "c d, ~a b ~d, ~a ~b d, a ~b ~d, a b ~c",
    "~b c, ~b d, ~a b ~c, c d, a ~d",
    "~c d, ~b c, a c, a ~b, ~a b ~d",
    "b, a ~d, ~c d, ~a c",
    "~a ~b c, b ~d, a d, ~c d, a ~c",
    "~a ~b c, b ~d, b ~c, a ~c ~d, a c d",
    "a ~b, ~b d, c ~d, b ~c",
    "~a d, b ~c ~d, a ~b, a c",
    "~c d, ~a ~b c, b ~c, b d, a ~d",
    "~a b, ~b ~c d, ~b c ~d, a ~c ~d, b c d",
    "~a d, ~c d, ~a b, b c, a ~b ~d",
    "~a b, a ~c ~d, a c d, ~a ~c d, ~b c ~d",
    "a ~c, b ~c, ~a ~b c, a d, b ~d",
    "a b d, a ~b ~d, ~a b ~d, ~a ~b c, ~c d",
    "b ~d, ~a c, a ~b ~c, ~a d",
    "~a b ~d, a b d, ~a ~b d, b c, a ~b ~c, c ~d",
    "b d, ~a b ~c, a ~b ~d, ~a ~b c, ~c d",
    "a b d, a ~b ~d, ~a ~b d, ~a c ~d, a ~c, b ~c",
    "a ~c d, b ~c, a c ~d, ~a ~b c, b d",
    "~a d, c ~d, a ~c, a b",
    "~a ~b d, ~a b ~d, b ~c, a c d, a ~b ~d",
    "b ~c, ~a c, a ~b, c ~d",
    "~a d, a ~c, a b, ~b c ~d",
    "b ~d, a ~b, a c, ~a ~c d",
    "a ~b, c ~d, a d, ~b c, ~a b ~c",
    "~b ~c d, b ~d, c ~d, a d, b c",
    "~a c ~d, ~c d, a ~b, b ~c, b d",
    "b ~c, a ~d, c ~d, a b, ~a ~b d",
    "a ~c, c ~d, ~a b, ~a d",
    "~b d, a c ~d, ~a b, b ~c",
};

int bddpp_manager::Bdd_sop_table_size()
{
    // The count is fixed at compile time from the array size.
    return static_cast<int>(sizeof(sop_table) / sizeof(sop_table[0]));
}

String bddpp_manager::Bdd_sop_table_entry(int entry)
{
    // Out-of-range entries return an empty String rather than failing.
    if (entry < 0 || entry >= Bdd_sop_table_size())
        return String();
    return sop_table[entry];
}

void bddpp_manager::Bdd_sop_2plus(const bdd& f, bdd_list& out)
{
    out.clear();
    // The table reads the variables of indices 0 to 3.
    if (nb_vars >= 4) {
        for (int k = 0; k < Bdd_sop_table_size(); k++) {
            bdd_list products;
            bdd sum = Bdd_zero();
            bdd product = Bdd_one();
            // A comma or the terminator closes a product; letters a to d map to variables 0 to 3,
            // and spaces and ~ are skipped. For "~b c, a" the products are NOT var1 AND var2, then
            // var0.
            for (const char* c = sop_table[k];; c++) {
                if (*c == ',' || *c == '\0') {
                    products.push_back(product);
                    sum = Bdd_or(sum, product);
                    product = Bdd_one();
                    if (*c == '\0')
                        break;
                } else if (*c >= 'a' && *c <= 'd') {
                    // A letter is negated only when the character right before it is ~; the
                    // pointer test keeps c[-1] inside the string for a leading letter.
                    const bool negated = c != sop_table[k] && c[-1] == '~';
                    const bdd v = Bdd_var_by_index(*c - 'a');
                    const bdd literal = negated ? Bdd_not(v) : v;
                    product = Bdd_and(product, literal);
                }
            }
            // The first entry equivalent to f wins and its products are returned as parsed.
            if (Bdd_equiv(f, sum)) {
                out = products;
                return;
            }
        }
    }
    // Reached when no entry matches or there are too few variables.
    Bdd_sop_2(f, out);
}
