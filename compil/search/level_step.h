// One level of a reaction, written once for every search that follows a
// reaction level by level (search_cases.h, search_partition.cpp): from what
// is known at a level, fire Tk, learn the step events that follow and derive
// the sets of the next level. The order of the rules is the order of the BDD
// operations, and node numbers are output: a search that needs another order
// needs another rule, not a change to this one.
//
// Besides the algebra of reaction_rules.h, the step asks of A:
//   apprend(V, E, valeur)   the variables of the event set E take valeur in
//                           V, in increasing order of variable
#ifndef KELM_SEARCH_LEVEL_STEP_H
#define KELM_SEARCH_LEVEL_STEP_H

#include "reaction_rules.h"

namespace regles {

// What is known of a reaction at one level. The valuation comes first: it is
// made first (making it may make nodes), the sets after it.
template <class A> struct etat {
    valuation<A> V;
    etapes<A> X;
    evenements<A> Ecp, Eca;
    transitions<A> Tcf, Tcnf, Tpf, Tsf, Tk;
};

// The step events a level learned: newly present, newly absent.
template <class A> struct appris {
    evenements<A> dEcp, dEca;
};

// Tpf, Tsf and Tk of a level from its situation, events, Tcf, Tcnf and
// valuation.
template <class A> void ensembles_du_niveau(const A& a, const etapes<A>& X0, etat<A>& e)
{
    e.Tpf = Tpf(a, X0, e.Ecp, e.V);
    e.Tsf = Tsf(a, X0, e.X, e.V);
    e.Tk = Tk(a, e.Tsf, e.Tcf, e.Tcnf, e.Ecp, e.Eca);
}

// The next level: Tk fired, the events drawn from the Tpf of this level and
// from the new Tcnf learned, then the sets of the next level.
template <class A> appris<A> pas_de_niveau(const A& a, const etapes<A>& X0, const transitions<A>& gardees_hors_X0,
                                           etat<A>& e)
{
    retire_tous(e.X, pre_de(a, e.Tk));
    ajoute_tous(e.X, post_de(a, e.Tk));
    ajoute_tous(e.X, restantes_actives(a, X0, e.Ecp));
    ajoute_tous(e.Tcf, e.Tk);
    evenements<A> dEcp = delta_Ecp(a, e.Ecp, e.Tpf);
    e.Tcnf = Tcnf(a, X0, gardees_hors_X0, e.Eca, e.V);
    evenements<A> dEca = delta_Eca(a, e.Eca, e.Tcnf);
    // An event both present and absent ends absent in V.
    a.apprend(e.V, dEcp, true);
    a.apprend(e.V, dEca, false);
    ajoute_tous(e.Ecp, dEcp);
    ajoute_tous(e.Eca, dEca);
    ensembles_du_niveau(a, X0, e);
    return {std::move(dEcp), std::move(dEca)};
}

} // namespace regles

#endif
