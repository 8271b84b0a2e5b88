/*
 * Finds the steps and transitions of a chart that its runs never use, in one of two ways. The
 * reachable way runs the stability search from each given situation with an observer that marks,
 * in a shared fired vector, the transitions of every stable case whose input condition the general
 * assertion allows. The equational way marks the transitions by a fixed point over receptivities
 * and assertions alone. Both hand fired to unused_from, which lists the transitions left unmarked
 * and the steps neither initial nor downstream of a marked one.
 */
#include "chart_usage.h"

#include "search/algebra_fast.h"
#include "search/search_cases.h"

#include "kelm_reporter.h"
#include "kelm_valuation.h"

namespace {

// Gathers the transitions fired by the stable cases of the searches whose
// input condition the assertions allow.
template <class A> class fired_transitions : public recherche::observateur<A> {
public:
    using typename recherche::observateur<A>::etat;

    fired_transitions(tpen_BDD_fichier& chart, std::vector<char>& fired) : chart(chart), fired(fired) {}

    void stable(const etat& e, const bdd& K) override
    {
        bddpp_manager* m = chart.man();
        // A case whose inputs the assertions all forbid never comes, so its transitions are not
        // counted as fired.
        const bdd allowed = m->Bdd_and(K, chart.bdd_assertion_generale());
        if (m->Bdd_is_zero_tautologic(allowed))
            return;
        pour_chaque(e.Tcf, [this](int t) { fired[t] = 1; });
    }

private:
    // The observer keeps references, so the chart and the fired vector must outlive it.
    tpen_BDD_fichier& chart;
    std::vector<char>& fired;
};

// fired[t] for every transition fired from some situation; false when a
// search is not stable.
template <class A> bool search_fired(A& a, const std::vector<std::set<int>>& situations, std::vector<char>& fired)
{
    fired_transitions<A> observer(a.chart(), fired);
    // Each search starts with no event known, so the same empty set serves for both event
    // arguments.
    const typename A::evenements none = a.evenements_vides();
    std::vector<evolution_trouvee<typename A::etapes>> evolutions;
    std::set<int> culprits;
    // One search that is not stable makes the whole result false. Marks left in fired by earlier
    // situations are then dropped by the caller, which reports nothing.
    for (const std::set<int>& Z : situations)
        if (recherche_par_cas(a, a.de_ensemble(Z), none, none, evolutions, &culprits, observer) != PFI_STABLE)
            return false;
    return true;
}

// The unused parts when fired[t] tells the transitions that fire: the steps
// neither initial nor downstream of one of them.
unused_parts unused_from(const tpen_BDD_fichier& chart, const std::vector<char>& fired)
{
    const tpen_fichier& c = chart.chart();
    std::vector<char> active(c.nbr_etapes(), 0);
    for (int s = 0; s < c.nbr_etapes(); ++s)
        active[s] = c.etape_initiale(s) ? 1 : 0;
    unused_parts unused;
    // Example: step 0 initial, t0 from 0 to 1 fired, t1 from 1 to 2 not fired. This gives active
    // {0,1}, so the transitions list is {1} and the steps list is {2}. Both lists come out in
    // increasing order because the loops ascend.
    for (int t = 0; t < c.nbr_transitions(); ++t) {
        if (!fired[t]) {
            unused.transitions.push_back(t);
            continue;
        }
        for (int s : c.ens_ident_post_transition(t))
            active[s] = 1;
    }
    for (int s = 0; s < c.nbr_etapes(); ++s)
        if (!active[s])
            unused.steps.push_back(s);
    return unused;
}

} // namespace

unused_parts unused_in_reachable_situations(tpen_BDD_fichier& chart, const std::vector<std::set<int>>& situations)
{
    // The algebra of the exploration: the fast one where the chart allows it.
    std::vector<char> fired(chart.chart().nbr_transitions(), 0);
    // The fast algebra is used only when the policy asks for it and the tables can be built.
    // Otherwise the literal algebra explores the same situations.
    if (chart.man()->Policy().fast()) {
        tpe_tables_pfi tables(chart);
        if (tables.utilisables()) {
            algebre_rapide a(tables);
            return search_fired(a, situations, fired) ? unused_from(chart, fired) : unused_parts();
        }
    }
    algebre_litterale a(chart);
    return search_fired(a, situations, fired) ? unused_from(chart, fired) : unused_parts();
}

unused_parts unused_in_equations(tpen_BDD_fichier& chart)
{
    const tpen_fichier& c = chart.chart();
    bddpp_manager* m = chart.man();
    std::vector<char> possible(c.nbr_transitions(), 0);
    for (int t = 0; t < c.nbr_transitions(); ++t) {
        // A transition is possible when its receptivity and the assertions are not constant 0
        // together.
        const bdd asserted = m->Bdd_and(chart.bdd_receptivite_transition(t), chart.bdd_assertion_generale());
        possible[t] = m->Bdd_is_zero_tautologic(asserted) ? 0 : 1;
    }
    // The least set of steps closed under the possible transitions whose
    // upstream steps are all in it.
    std::vector<char> active(c.nbr_etapes(), 0);
    for (int s = 0; s < c.nbr_etapes(); ++s)
        active[s] = c.etape_initiale(s) ? 1 : 0;
    std::vector<char> fired(c.nbr_transitions(), 0);
    // Each pass fires every possible transition whose upstream steps are all active. The loop
    // stops after a pass fires nothing, and since a transition fires once at most, there are at
    // most nbr_transitions + 1 passes. Example: 0 initial, t0 {0}→{1}, t1 {1,2}→{3}: t0 fires and
    // step 2 never becomes active, so t1 and step 3 are unused.
    for (bool grown = true; grown;) {
        grown = false;
        for (int t = 0; t < c.nbr_transitions(); ++t) {
            if (fired[t] || !possible[t])
                continue;
            const std::set<int> upstream = c.ens_ident_pre_transition(t);
            bool enabled = true;
            // A transition with no upstream step stays enabled and fires whenever it is possible.
            for (int s : upstream)
                enabled = enabled && active[s];
            if (!enabled)
                continue;
            fired[t] = 1;
            grown = true;
            for (int s : c.ens_ident_post_transition(t))
                active[s] = 1;
        }
    }
    return unused_from(chart, fired);
}

void report_unused_parts(const tpen_BDD_fichier& chart, const unused_parts& unused)
{
    const tpen_fichier& c = chart.chart();
    for (int s : unused.steps)
        report_warning("WARNING: step \"" + c.nom_etape(s) + "\" is never active");
    for (int t : unused.transitions)
        report_warning("WARNING: transition \"t" + std::to_string(c.num_grafcet_transition(t)) + "\" never fires");
}
