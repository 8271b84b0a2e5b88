// The stability search by partition of the inputs: one reaction from a
// situation computed for every input valuation at once, without splitting
// it into cases.
//
// The search by cases (search_cases.h) splits the reaction on an input
// whenever no transition can fire for all the inputs left, even on inputs
// that only transitions that will never fire read: after a selection of M
// branches with returns it concludes about 2^M cases for M + 1 outcomes.
// Here every set of the rules (steps active, transitions that can or cannot
// fire, the RE and FE variables known) holds, per element, the condition on
// the inputs under which the element belongs; the rules of a reaction
// (reaction_rules.h) run unchanged on these sets, their tests of
// membership answering conditions, so that each level is computed once for
// all the inputs and valuations that reach the same sets merge. Each input
// valuation follows, level for level, what the search by cases does once it
// knows every input. The outcomes are then read off the final sets: one
// evolution per final situation and set of entered steps with impulse
// outputs, its condition the disjunction of the inputs that lead there.
//
// The search gives up (and the caller searches by cases) when some input
// valuation reaches an instability cycle or an undeterminism, or when the
// chart has assertions: how the search by cases treats the inputs they
// forbid depends on the order of its cases. Alternatives that can fire
// together (a chart compiled without the check of interpreted parallelism)
// are for the caller to keep away.
#ifndef KELM_SEARCH_PARTITION_H
#define KELM_SEARCH_PARTITION_H

#include "algebra_fast.h"

#include <vector>

// A set whose elements belong under conditions: per element, the inputs
// under which it does (the constant 0 for an element that never does).
struct ens_cond {
    bddpp_manager* m = nullptr;
    std::vector<bdd> e;

    bool operator==(const ens_cond& other) const { return e == other.e; }
    bool operator!=(const ens_cond& other) const { return e != other.e; }
    // The inputs under which some element belongs.
    bdd un_element() const;
};

ens_cond inter(const ens_cond& a, const ens_cond& b);
ens_cond reunion(const ens_cond& a, const ens_cond& b);
ens_cond difference(const ens_cond& a, const ens_cond& b);
void ajoute_tous(ens_cond& a, const ens_cond& b);
void retire_tous(ens_cond& a, const ens_cond& b);
// The inputs under which every element of a (a set of the chart) belongs to b.
bdd inclus(const bit_set& a, const ens_cond& b);
bdd non(const bdd& b);

// The elements of a, each under its condition and f's.
template <class F> ens_cond tel_que(ens_cond vides, const ens_cond& a, F f)
{
    for (size_t x = 0; x < a.e.size(); ++x)
        if (!a.m->Bdd_is_zero_tautologic(a.e[x])) {
            const bdd c = f(static_cast<int>(x));
            vides.e[x] = a.m->Bdd_and(a.e[x], c);
        }
    return vides;
}

// The union of the sets of the chart f(x), each under the condition of x in a.
template <class F> ens_cond reunion_sur(ens_cond vides, const ens_cond& a, F f)
{
    for (size_t x = 0; x < a.e.size(); ++x)
        if (!a.m->Bdd_is_zero_tautologic(a.e[x]))
            f(static_cast<int>(x)).for_each([&](int y) { vides.e[y] = a.m->Bdd_or(vides.e[y], a.e[x]); });
    return vides;
}

// Ecp, Eca and their increments: per step, the inputs under which its RE
// (FE) variable is in the set.
struct fronts_cond {
    ens_cond re, fe;
};
void ajoute_tous(fronts_cond& a, const fronts_cond& b);

// What is known of the internal variables, per input valuation: the inputs
// under which each is known to be 1, known to be 0, and per transition the
// inputs under which its receptivity is then 1 whatever the variables still
// unknown, and 0.
class valuation_cond {
public:
    valuation_cond(tpe_tables_pfi& tables, const bit_set& X0);

    // v becomes c (when not known yet) under the inputs in where.
    void affecte(int v, bool c, const bdd& where);
    const ens_cond& receptives() const { return a_un; }
    const ens_cond& non_receptives() const { return a_zero; }

private:
    void classe(int t);
    // The inputs under which f is 1 whatever the internal variables unknown.
    bdd toujours(bdd f) const;

    tpe_tables_pfi* tables;
    bddpp_manager* m;
    std::vector<bdd> connu_1, connu_0;
    ens_cond a_un, a_zero;
};

// The rules' algebra on these sets (reaction_rules.h).
class algebre_cond {
public:
    using etapes = ens_cond;
    using transitions = ens_cond;
    using evenements = fronts_cond;
    using valuation = valuation_cond;

    explicit algebre_cond(tpe_tables_pfi& tables);

    bddpp_manager* man() const { return tb->chart.man(); }
    etapes etapes_vides() const { return constant(bit_set(tb->nb_etapes), tb->nb_etapes); }
    transitions transitions_vides() const { return constant(bit_set(tb->nb_transitions), tb->nb_transitions); }
    fronts_cond evenements_vides() const { return {etapes_vides(), etapes_vides()}; }
    // The set of the chart S (of n elements at most), each element under every input.
    ens_cond constant(const bit_set& S, int n) const;
    const etapes& toutes_etapes() const { return toutes_e; }
    const transitions& toutes_transitions() const { return toutes_t; }
    const transitions& gardees() const { return gardees_t; }
    const bit_set& pre(int t) const { return tb->pre[t]; }
    const bit_set& post(int t) const { return tb->post[t]; }
    const bit_set& rivaux(int t) const { return tb->rivaux[t]; }
    bool gardee(int t) const { return tb->gardee[t] != 0; }
    const bit_set& aval_de(int s) const { return tb->aval_de[s]; }
    const etapes& par_re(const fronts_cond& E) const { return E.re; }
    const etapes& par_fe(const fronts_cond& E) const { return E.fe; }
    fronts_cond evenements_de(etapes R, etapes F) const { return {std::move(R), std::move(F)}; }
    const transitions& receptives(const valuation_cond& V) const { return V.receptives(); }
    const transitions& non_receptives(const valuation_cond& V) const { return V.non_receptives(); }
    // The variables of E take valeur in V, each under its condition (level_step.h).
    void apprend(valuation_cond& V, const fronts_cond& E, bool valeur) const;

private:
    tpe_tables_pfi* tb;
    ens_cond toutes_e, toutes_t, gardees_t;
};

// The reaction from X0 (no step event known at the start) for every input
// valuation: true with one evolution per outcome, in evolutions; false
// when the search by cases must run instead (see above).
bool recherche_partition(tpe_tables_pfi& tables, const bit_set& X0, std::vector<evolution_rapide>& evolutions);

#endif
