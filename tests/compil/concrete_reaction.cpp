/*
 * Interprets one reaction of a chart concretely, on a literal array whose step-activity entries
 * are written once from the starting situation X0 and then left unchanged, so receptivities and
 * action conditions read X0 for the whole reaction. concrete_reaction fires levels of transitions
 * until none is enabled, returning the stable situation and the steps entered on the way.
 * concrete_outputs takes that X and entered set and turns them into output values. inactive_cycle
 * looks for a cycle among the steps outside X0, independently of any valuation.
 */
#include "concrete_reaction.h"

#include <gtest/gtest.h>

namespace compil_test {

using ints = std::set<int>;

// Writes 1 or 0 into the X variable of each step by membership in X0; values is indexed by
// variable ident, so it must span all of the chart's variables.
static void set_activities(const tpen_BDD_fichier& chart, const ints& X0, std::vector<int>& values)
{
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        values[chart.ident_cond_X_etape(s)] = X0.count(s) ? 1 : 0;
}

bool concrete_reaction(const tpen_BDD_fichier& chart, const std::vector<bdd>& receptivities, const ints& X0,
                       std::vector<int> values, ints& X, ints* entered_steps)
{
    bddpp_manager* m = chart.man();
    set_activities(chart, X0, values);
    X = X0;
    ints fired, left, entered;
    for (;;) {
        ints T;
        for (int t = 0; t < chart.chart().nbr_transitions(); ++t) {
            // values keeps the X0 activities for every level, so a receptivity reading X<step>
            // sees the start of the reaction; a transition counts only when the evaluation reduces
            // to constant true.
            if (!m->Bdd_is_one_tautologic(m->Bdd_eval(receptivities[t], values.data())))
                continue;
            ints from = chart.chart().ens_ident_pre_transition(t);
            bool guarded = chart.transition_gardee(t);
            // A guarded transition fires at most once per reaction and is silently skipped
            // afterwards; an unguarded one already fired is kept so that the check below catches
            // it.
            if (guarded && fired.count(t))
                continue;
            bool active = true;
            // Every upstream step must be active now, and for a guarded transition also in X0; a
            // transition with no upstream step stays active.
            for (int s : from)
                active = active && X.count(s) && (!guarded || X0.count(s));
            if (active)
                T.insert(t);
        }
        if (T.empty()) {
            if (entered_steps)
                *entered_steps = entered;
            return true;
        }
        // An unguarded transition enabled again means the levels would loop forever. Example: 1->2
        // and 2->1 both on "=1" from {1}: level 1 fires t0, level 2 fires t1, level 3 finds t0
        // again and returns false.
        for (int t : T)
            if (fired.count(t))
                return false;
        // All upstream steps are removed before any downstream step is added, so a step both left
        // and entered within one level ends active.
        ints next = X;
        for (int s : chart.chart().ens_ident_pre_ens_transitions(T))
            next.erase(s);
        for (int s : chart.chart().ens_ident_post_ens_transitions(T))
            next.insert(s);
        for (int s : chart.chart().ens_ident_pre_ens_transitions(T))
            left.insert(s);
        for (int s : chart.chart().ens_ident_post_ens_transitions(T))
            entered.insert(s);
        // A step of X0 that has been left and entered, even at different levels, is put back into
        // the situation.
        for (int s : X0)
            if (left.count(s) && entered.count(s))
                next.insert(s);
        X = next;
        fired.insert(T.begin(), T.end());
    }
}

// Links p to q for each upstream/downstream pair of a transition with both ends outside X0, closes
// the relation transitively (Warshall's algorithm, cubic in the number of steps) and reports a
// cycle when a step reaches itself; a transition from a step to itself outside X0 counts at once.
bool inactive_cycle(const tpen_BDD_fichier& chart, const ints& X0)
{
    const int n = chart.chart().nbr_etapes();
    std::vector<std::vector<bool>> path(n, std::vector<bool>(n, false));
    for (int t = 0; t < chart.chart().nbr_transitions(); ++t)
        for (int p : chart.chart().ens_ident_pre_transition(t))
            for (int q : chart.chart().ens_ident_post_transition(t))
                if (!X0.count(p) && !X0.count(q))
                    path[p][q] = true;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (path[i][k] && path[k][j])
                    path[i][j] = true;
    for (int s = 0; s < n; ++s)
        if (path[s][s])
            return true;
    return false;
}

std::vector<int> concrete_outputs(tpen_BDD_fichier& chart, const ints& X0, const ints& X, const ints& entered,
                                  std::vector<int> values)
{
    bddpp_manager* m = chart.man();
    set_activities(chart, X0, values);
    std::vector<int> outputs(chart.chart().nbr_outputs(), 0);
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
        for (int k = 0; k < chart.chart().nbr_actions(s); ++k) {
            const int o = chart.chart().ident_output(s, k);
            // An output of type "event" is emitted only by steps entered during the reaction; an
            // output of any other type by the steps of the final situation X.
            const bool impulse = chart.chart().type_output(o) == "event";
            if (!(impulse ? entered.count(s) : X.count(s)))
                continue;
            const bdd value = m->Bdd_eval(chart.bdd_cond_action(s, k), values.data());
            // An action condition not decided by the inputs and the X0 activities fails the test,
            // and is then counted as not holding.
            EXPECT_TRUE(m->Bdd_is_tautology(value)) << "condition of action " << k << " of step " << s;
            if (m->Bdd_is_one_tautologic(value))
                outputs[o] = 1;
        }
    }
    return outputs;
}

} // namespace compil_test
