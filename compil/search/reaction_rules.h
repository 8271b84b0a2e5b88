// The names of the search, each written once here. A reaction starts from
// the situation X0 and fires transitions level after level:
//   PFI      the stability search of one reaction (PFI_symbolique, the
//            -explain trace's "PFI SYMBOLIQUE"): from X0 to the stable
//            situations, for every input valuation
//   X, xi    the situation, the steps active now
//   Xs       the variable of step s: s active at the start of the reaction
//   RE, FE   the rising and falling edge of a step: its activation, its
//            deactivation during the reaction (variables REs, FEs)
//   Ecp      step events certainly present: RE and FE variables known to occur
//   Eca      step events certainly absent: known not to occur
//   dEcp, dEca  the events a level adds to Ecp, to Eca
//   Tsf      transitions surely fireable now
//   Tcnf     transitions that certainly cannot fire in this reaction
//   Tcf      transitions certainly fired: fired at an earlier level
//   Tpf      transitions taken as firing: receptive, their upstream steps
//            active at the start or certainly activated
//   Tprimk   the transitions of Tsf whose rivals are all decided (T'k)
//   Tk       the transitions fired at level k
//   help_Tpf the input literal to split on when nothing fires
//   K, W     the input condition of a case; the number of levels so far
//
// The GRAFCET rules of one reaction, each defined once: which transitions can
// certainly fire, certainly cannot, count as firing, are fired at this
// level; which step events become certainly present or absent; which steps
// stay active; on which input literal the evolution depends next.
//
// They read the chart and the valuation through an algebra A, which fixes
// the representation of the sets and of what is known:
//   A::etapes, A::transitions   sets of steps, of transitions (sets.h)
//   A::evenements               sets of step events (RE and FE variables)
//   A::valuation                the partial valuation of the reaction
//   etapes_vides(), transitions_vides(), toutes_etapes(), toutes_transitions()
//   pre(t), post(t), rivaux(t), gardee(t), aval_de(s)  (transitions downstream of s)
//   gardees()                   the guarded transitions
//   par_re(E), par_fe(E)        the steps whose RE, FE variable is in E
//   evenements_de(R, F)         the RE variables of R and the FE variables of F
//   receptives(V), non_receptives(V), indecises(V)
//                               transitions whose residual receptivity is 1, 0, neither
//   entrees(V, t)               the input part of t's residual receptivity
//   man()                       the chart's manager
// Membership (inclus, contient) answers a truth: bool for sets of elements,
// the condition on the inputs for sets whose elements belong under
// conditions; the rules only select with tel_que and gather with reunion_sur,
// so that they hold for both. A new strategy of search uses the same rules
// on its own algebra.
#ifndef KELM_SEARCH_REACTION_RULES_H
#define KELM_SEARCH_REACTION_RULES_H

#include "bddpp.h"
#include "sets.h"

namespace regles {

template <class A> using etapes = typename A::etapes;
template <class A> using transitions = typename A::transitions;
template <class A> using evenements = typename A::evenements;
template <class A> using valuation = typename A::valuation;

// The guarded transitions that cannot fire from X0: some upstream step is
// not active at the start. Fixed for a whole search from X0.
template <class A> transitions<A> gardees_hors(const A& a, const etapes<A>& X0)
{
    return tel_que(a.transitions_vides(), a.gardees(), [&](int t) { return non(inclus(a.pre(t), X0)); });
}

// Tsf: receptivity 1, upstream steps active now, and for a guarded
// transition also at the start of the reaction.
template <class A>
transitions<A> Tsf(const A& a, const etapes<A>& X0, const etapes<A>& X, const valuation<A>& V)
{
    const etapes<A> X0_et_X = inter(X0, X);
    return tel_que(a.transitions_vides(), a.receptives(V),
                   [&](int t) { return inclus(a.pre(t), a.gardee(t) ? X0_et_X : X); });
}

// Tcnf: receptivity 0; or guarded with an upstream step inactive at the
// start (gardees_hors_X0); or an upstream step that would have to become
// active first and certainly does not.
template <class A>
transitions<A> Tcnf(const A& a, const etapes<A>& X0, const transitions<A>& gardees_hors_X0, const evenements<A>& Eca,
                    const valuation<A>& V)
{
    transitions<A> result = a.non_receptives(V);
    ajoute_tous(result, gardees_hors_X0);
    ajoute_tous(result, reunion_sur(a.transitions_vides(), difference(a.par_re(Eca), X0),
                                    [&](int s) -> decltype(auto) { return a.aval_de(s); }));
    return result;
}

// The steps active at the start or certainly activated.
template <class A> etapes<A> actives_ou_activees(const A& a, const etapes<A>& X0, const evenements<A>& Ecp)
{
    return reunion(X0, a.par_re(Ecp));
}

// Whether the upstream steps of t are present: those active at the start
// for a guarded transition, Xp otherwise.
template <class A> auto amont_present(const A& a, int t, const etapes<A>& X0, const etapes<A>& Xp)
{
    return inclus(a.pre(t), a.gardee(t) ? X0 : Xp);
}

// Tpf: receptivity 1 and upstream steps active at the start or certainly
// activated (only at the start for a guarded transition).
template <class A>
transitions<A> Tpf(const A& a, const etapes<A>& X0, const evenements<A>& Ecp, const valuation<A>& V)
{
    const etapes<A> Xp = actives_ou_activees(a, X0, Ecp);
    return tel_que(a.transitions_vides(), a.receptives(V), [&](int t) { return amont_present(a, t, X0, Xp); });
}

// Tprimk: the transitions of Tsf whose rivals are all decided, removed pass
// after pass, every removal of a pass judged against the same D.
template <class A> transitions<A> Tprimk(const A& a, const transitions<A>& Tsf_, const transitions<A>& Tcnf_)
{
    transitions<A> R = Tsf_;
    for (;;) {
        const transitions<A> D = reunion(Tcnf_, R);
        transitions<A> restantes =
            tel_que(a.transitions_vides(), R, [&](int t) { return inclus(a.rivaux(t), D); });
        if (restantes == R)
            return R;
        R = std::move(restantes);
    }
}

// Tk: Tprimk without the guarded transitions already fired and without those
// whose downstream steps' deactivation is still undecided.
template <class A>
transitions<A> Tk(const A& a, const transitions<A>& Tsf_, const transitions<A>& Tcf, const transitions<A>& Tcnf_,
                  const evenements<A>& Ecp, const evenements<A>& Eca)
{
    const etapes<A> fe_decides = reunion(a.par_fe(Ecp), a.par_fe(Eca));
    transitions<A> result = tel_que(a.transitions_vides(), Tprimk(a, Tsf_, Tcnf_),
                                    [&](int t) { return inclus(a.post(t), fe_decides); });
    retire_tous(result, inter(Tcf, a.gardees()));
    return result;
}

template <class A> etapes<A> pre_de(const A& a, const transitions<A>& T)
{
    return reunion_sur(a.etapes_vides(), T, [&](int t) -> decltype(auto) { return a.pre(t); });
}

template <class A> etapes<A> post_de(const A& a, const transitions<A>& T)
{
    return reunion_sur(a.etapes_vides(), T, [&](int t) -> decltype(auto) { return a.post(t); });
}

// delta_Ecp: the deactivation of the upstream steps of Tpf and the
// activation of its downstream steps, those not yet in Ecp.
template <class A> evenements<A> delta_Ecp(const A& a, const evenements<A>& Ecp, const transitions<A>& Tpf_)
{
    return a.evenements_de(difference(post_de(a, Tpf_), a.par_re(Ecp)),
                           difference(pre_de(a, Tpf_), a.par_fe(Ecp)));
}

// delta_Eca: no deactivation of a step upstream of no transition outside
// Tcnf, no activation of a step downstream of none, those not yet in Eca.
template <class A> evenements<A> delta_Eca(const A& a, const evenements<A>& Eca, const transitions<A>& Tcnf_)
{
    const transitions<A> autres = difference(a.toutes_transitions(), Tcnf_);
    etapes<A> re = difference(a.toutes_etapes(), post_de(a, autres));
    retire_tous(re, a.par_re(Eca));
    etapes<A> fe = difference(a.toutes_etapes(), pre_de(a, autres));
    retire_tous(fe, a.par_fe(Eca));
    return a.evenements_de(re, fe);
}

// Steps active at the start, deactivated and activated: they stay active.
template <class A> etapes<A> restantes_actives(const A& a, const etapes<A>& X0, const evenements<A>& Ecp)
{
    return inter(inter(a.par_re(Ecp), a.par_fe(Ecp)), X0);
}

// The literal to split on: a literal candidate as it is, any other by its
// top variable.
inline bdd litteral_de(bddpp_manager* m, const bdd& candidat)
{
    if (m->Bdd_is_var(candidat) || m->Bdd_is_negvar(candidat))
        return candidat;
    return m->Bdd_if(candidat);
}

// help_Tpf: the input literal on which the evolution depends next, from the
// last transition whose upstream steps are present and whose input part is
// not constant; failing that, from the last undecided one; else 0. A
// constant receptivity has a constant input part: only the undecided ones
// are asked.
template <class A>
bdd help_Tpf(const A& a, const etapes<A>& X0, const evenements<A>& Ecp, const transitions<A>& Tcnf_,
             const transitions<A>& Tcf, const valuation<A>& V)
{
    bddpp_manager* m = a.man();
    auto non_constante = [m](const bdd& b) { return b.node() != m->Bdd_node_one(); };
    const etapes<A> Xp = actives_ou_activees(a, X0, Ecp);
    const transitions<A> indecises = a.indecises(V);
    bdd b;
    if (dernier_tel_que(indecises, [&](int t) {
            if (!amont_present(a, t, X0, Xp))
                return false;
            b = a.entrees(V, t);
            return non_constante(b);
        }) >= 0)
        return litteral_de(m, b);
    // Nothing enabled depends on the inputs: any transition still undecided may.
    if (dernier_tel_que(difference(indecises, reunion(Tcnf_, Tcf)), [&](int t) {
            b = a.entrees(V, t);
            return non_constante(b);
        }) >= 0)
        return litteral_de(m, b);
    return m->Bdd_zero();
}

} // namespace regles

#endif
