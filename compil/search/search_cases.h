// The search by cases, the symbolic stability search written once: one
// reaction of the chart from a situation, followed level by level
// (level_step.h) for all input valuations at once and split on input
// literals whenever the next level depends on them; what it does is told to
// an observer (search_observer.h). The representation of the sets and of the
// valuation is the algebra's (reaction_rules.h, level_step.h), which adds
// for the search:
//   nb_etapes(), x(s)             the steps and the variable Xs of each
//   variables(E)                  the variables of an event set, in increasing order
//   nouvelle_valuation()          every value unknown, every receptivity whole
//   impulsions(j)                 the (output, action) pairs of j's impulse outputs
//   condition_action(j, k)        the condition of the k-th action of step j
//   chart()                       the chart
// and ajoute_tous(E, F), vide(E) on its event sets. A valuation has
// vrai(v), faux(v), contraint_contexte(C), contraintes_evol(), receptivite(t)
// and operator<<; a copy keeps the residual functions and forgets the values.
#ifndef KELM_SEARCH_CASES_H
#define KELM_SEARCH_CASES_H

#include "kelm_compil.h"
#include "kelm_valuation.h"
#include "level_step.h"
#include "search_observer.h"

#include <deque>
#include <ostream>
#include <set>
#include <vector>

namespace recherche {

// The inputs of K under which a transition of T stays undecided because its
// receptivity under V still depends on the internal variables; K when there
// are none (the transitions then wait for one another).
template <class V>
bdd entrees_indecises(tpen_BDD_fichier& chart, const V& valuation, const bdd& K, const std::set<int>& T)
{
    bddpp_manager* m = chart.man();
    bdd indecises = m->Bdd_zero();
    for (int t : T) {
        const bdd r = valuation.receptivite(t);
        const bdd peut_etre_vraie = sur_entrees(chart, r);
        const bdd non_r = m->Bdd_not(r);
        const bdd peut_etre_fausse = sur_entrees(chart, non_r);
        const bdd les_deux = m->Bdd_and(peut_etre_vraie, peut_etre_fausse);
        indecises = m->Bdd_or(indecises, les_deux);
    }
    const bdd precises = m->Bdd_and(K, indecises);
    return m->Bdd_is_zero_tautologic(precises) ? K : precises;
}

} // namespace recherche

// The search from X0 with the step events Ecp0 known to occur and Eca0 known
// not to: evolutions receives one record per case, in the order the cases
// conclude; the result is PFI_STABLE, PFI_CYCLE or PFI_INDETERMINISME with
// the transitions to report in culprits (PFI_symbolique). With echec, each
// case also keeps the transitions it fired level after level, and the
// failing case is described there. With limite_cas, the search gives up
// (PFI_ABANDON) as soon as more cases than that are concluded or pending.
// Each moment of the search is told to obs.
template <class A>
int recherche_par_cas(A& a, const typename A::etapes& X0, const typename A::evenements& Ecp0,
                      const typename A::evenements& Eca0,
                      std::vector<evolution_trouvee<typename A::etapes>>& evolutions, std::set<int>* culprits,
                      recherche::observateur<A>& obs, tpe_lieu_echec* echec = nullptr, size_t limite_cas = 0)
{
    using etapes = typename A::etapes;
    using transitions = typename A::transitions;
    using evenements = typename A::evenements;
    using valuation = typename A::valuation;
    struct cas {
        etapes X;
        evenements Ecp, Eca;
        transitions Tcf, Tcnf;
        valuation V;
        // With echec: the levels fired so far.
        std::vector<transitions> niveaux;
    };

    tpen_BDD_fichier& chart = a.chart();
    bddpp_manager* m = chart.man();
    const transitions gardees_hors_X0 = regles::gardees_hors(a, X0);

    evolutions.clear();
    culprits->clear();
    const transitions vides = a.transitions_vides();
    regles::etat<A> e{a.nouvelle_valuation(), X0, Ecp0, Eca0, vides, vides, vides, vides, vides};
    bdd K = m->Bdd_one();
    int W = 0;
    obs.demarrage(K);

    // The valuation at the start of the reaction under the input condition C.
    auto depart = [&](valuation& U, const bdd& C) {
        for (int s = 0; s < a.nb_etapes(); ++s) {
            if (contient(X0, s))
                U.vrai(a.x(s));
            else
                U.faux(a.x(s));
        }
        pour_chaque(a.variables(Ecp0), [&](int v) { U.vrai(v); });
        pour_chaque(a.variables(Eca0), [&](int v) { U.faux(v); });
        U.contraint_contexte(C);
    };
    depart(e.V, K);
    e.Tcnf = regles::Tcnf(a, X0, gardees_hors_X0, e.Eca, e.V);
    e.Tpf = regles::Tpf(a, X0, e.Ecp, e.V);
    obs.premier_contexte(e);

    std::deque<cas> en_attente;
    en_attente.push_back({e.X, e.Ecp, e.Eca, e.Tcf, e.Tcnf, e.V, {}});
    std::vector<transitions> niveaux;

    while (!en_attente.empty()) {
        if (limite_cas && en_attente.size() + evolutions.size() > limite_cas)
            return PFI_ABANDON;
        {
            cas& c = en_attente.front();
            e.X = std::move(c.X);
            e.Ecp = std::move(c.Ecp);
            e.Eca = std::move(c.Eca);
            e.Tcf = std::move(c.Tcf);
            e.Tcnf = std::move(c.Tcnf);
            e.V = std::move(c.V);
            niveaux = std::move(c.niveaux);
            en_attente.pop_front();
        }
        K = e.V.contraintes_evol();
        regles::ensembles_du_niveau(a, X0, e);
        obs.depilement(e);

        bool cycle = false;
        for (;;) {
            ++W;
            if (echec && !vide(e.Tk))
                niveaux.push_back(e.Tk);
            const regles::appris<A> d = regles::pas_de_niveau(a, X0, gardees_hors_X0, e);
            obs.niveau(e, W);

            if (rencontre(e.Tk, e.Tcf)) {
                obs.cycle();
                cycle = true;
                break;
            }
            if (vide(e.Tk)) {
                const bdd Y = regles::help_Tpf(a, X0, e.Ecp, e.Tcnf, e.Tcf, e.V);
                obs.dependance(Y);
                if (!m->Bdd_is_zero_tautologic(Y)) {
                    en_attente.push_back(
                        {e.X, e.Ecp, e.Eca, e.Tcf, e.Tcnf, e.V, echec ? niveaux : std::vector<transitions>()});
                    valuation& V2 = en_attente.back().V;
                    const bdd KY = m->Bdd_and(K, Y);
                    V2.contraint_contexte(KY);
                    const bdd nonY = m->Bdd_not(Y);
                    K = m->Bdd_and(K, nonY);
                    e.V.contraint_contexte(K);
                    obs.separation(V2, e);
                    continue;
                }
            }
            // dEcp came from the Tpf of the previous level; after a split the
            // new constraint may have made more transitions count as firing,
            // whose events are still to be drawn before the case is stable.
            if (vide(e.Tk) && vide(d.dEcp) && vide(d.dEca) && vide(regles::delta_Ecp(a, e.Ecp, e.Tpf)))
                break;
        }

        obs.conclusion();
        if (cycle || reunion(e.Tcf, e.Tcnf) != a.toutes_transitions()) {
            if (!cycle)
                obs.non_partition(e);
            // Inputs that the assertions forbid never come.
            std::vector<bdd> permis;
            const verdict_echec verdict = juge_cas_en_echec(chart, K, permis, obs.flux_des_echecs());
            if (verdict == ECHEC_AVERE) {
                *culprits = en_ensemble(cycle ? inter(e.Tk, e.Tcf)
                                              : difference(a.toutes_transitions(), reunion(e.Tcf, e.Tcnf)));
                const int r = cycle ? PFI_CYCLE : PFI_INDETERMINISME;
                if (echec) {
                    *echec = {r, *culprits, K, {}};
                    for (const transitions& niveau : niveaux)
                        echec->niveaux.push_back(en_ensemble(niveau));
                    if (cycle)
                        echec->niveaux.push_back(en_ensemble(e.Tk));
                    else
                        echec->cond = recherche::entrees_indecises(chart, e.V, K, *culprits);
                }
                obs.fin();
                return r;
            }
            // Dropped, or searched again from the start for each cube allowed.
            for (const bdd& cube : permis) {
                valuation V0 = a.nouvelle_valuation();
                depart(V0, cube);
                const transitions Tcnf0 = regles::Tcnf(a, X0, gardees_hors_X0, Eca0, V0);
                en_attente.push_back({X0, Ecp0, Eca0, a.transitions_vides(), Tcnf0, V0, {}});
            }
            continue;
        }

        obs.stable(e, K);
        // Impulse outputs of every step activated during the reaction.
        evolution_trouvee<etapes> f{e.X, K, std::vector<bdd>(chart.chart().nbr_outputs(), m->Bdd_zero())};
        pour_chaque(a.par_re(e.Ecp), [&](int j) {
            for (const std::pair<int, int>& impulsion : a.impulsions(j)) {
                const bdd condition = a.condition_action(j, impulsion.second);
                f.actions[impulsion.first] = m->Bdd_or(f.actions[impulsion.first], condition);
            }
        });
        evolutions.push_back(std::move(f));
        obs.evolution(X0, evolutions.back());
    }

    obs.fin();
    return PFI_STABLE;
}

// recherche_par_cas with the trace of -explain on trace_out when explain is
// set, with no trace otherwise.
template <class A>
int recherche_stabilite(A& a, const typename A::etapes& X0, const typename A::evenements& Ecp0,
                        const typename A::evenements& Eca0,
                        std::vector<evolution_trouvee<typename A::etapes>>& evolutions, std::set<int>* culprits,
                        bool explain, std::ostream& trace_out, tpe_lieu_echec* echec = nullptr,
                        size_t limite_cas = 0)
{
    if (explain) {
        recherche::trace_texte<A> trace(a, trace_out);
        return recherche_par_cas(a, X0, Ecp0, Eca0, evolutions, culprits, trace, echec, limite_cas);
    }
    recherche::observateur<A> silence;
    return recherche_par_cas(a, X0, Ecp0, Eca0, evolutions, culprits, silence, echec, limite_cas);
}

#endif
