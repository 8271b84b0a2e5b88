/*
 * Runs one reaction of a chart by the IEC 60848 rules as rounds of clearing, and collects the
 * outputs of that evolution. iec_reaction rewrites the step activities in its own copy of the
 * literal array before each round, zeroes the event inputs after the first round, and records the
 * situation after each round and the steps each round activates. iec_outputs replays those rounds
 * to emit event outputs at each activation and bool outputs on the final situation. holds
 * evaluates a receptivity or action condition and fails the test when the array does not decide
 * it.
 */
#include "iec_reference.h"

#include <gtest/gtest.h>

namespace compil_test {

using ints = std::set<int>;

namespace {

// Writes 1 or 0 into the X variable of each step by membership in X; values is indexed by variable
// ident.
void set_activities(const tpen_BDD_fichier& chart, const ints& X, std::vector<int>& values)
{
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        values[chart.ident_cond_X_etape(s)] = X.count(s) ? 1 : 0;
}

// Value of f on values, which must decide it.
bool holds(const tpen_BDD_fichier& chart, const bdd& f, const std::vector<int>& values, const char* what, int which)
{
    bddpp_manager* m = chart.man();
    const bdd value = m->Bdd_eval(f, values.data());
    // An undecided value fails the test but still returns, and then counts as false.
    EXPECT_TRUE(m->Bdd_is_tautology(value)) << what << " " << which << " is not decided by the inputs and X";
    return m->Bdd_is_one_tautologic(value);
}

} // namespace

ints iec_occurrences(const tpen_BDD_fichier& chart)
{
    // Only the external events of the BDD form; nothing else is zeroed after the first round.
    return chart.ens_evenements_externes();
}

iec_evolution iec_reaction(const tpen_BDD_fichier& chart, const ints& X0, std::vector<int> values)
{
    const tpen_fichier& g = chart.chart();
    iec_evolution evolution;
    ints X = X0;
    // Situations after the first round: from each, the next round depends on
    // the situation alone (events spent, guarded transitions done), so one
    // that comes back is a cycle.
    std::set<ints> seen;
    for (int round = 1;; ++round) {
        set_activities(chart, X, values);
        ints T;
        for (int t = 0; t < g.nbr_transitions(); ++t) {
            // Guarded transitions may clear only in the first round.
            if (round > 1 && chart.transition_gardee(t))
                continue;
            bool enabled = true;
            for (int s : g.ens_ident_pre_transition(t))
                enabled = enabled && X.count(s);
            // Enabling is checked first, so the receptivity of a disabled transition is never
            // evaluated and cannot fail the test.
            if (enabled && holds(chart, chart.bdd_receptivite_transition(t), values, "receptivity of transition", t))
                T.insert(t);
        }
        if (T.empty()) {
            evolution.stable = true;
            evolution.X = X;
            return evolution;
        }
        ints next = X;
        // All upstream steps are removed before downstream ones are added: a step in both stays
        // active and, already in X, is not counted as entered.
        for (int s : g.ens_ident_pre_ens_transitions(T))
            next.erase(s);
        for (int s : g.ens_ident_post_ens_transitions(T))
            next.insert(s);
        for (int s : next)
            if (!X.count(s))
                evolution.entered.insert(s);
        evolution.rounds.push_back(next);
        X = next;
        // Events are spent only after the first round has read them; the activities are rewritten
        // at the top of each round.
        if (round == 1)
            for (int v : iec_occurrences(chart))
                values[v] = 0;
        // seen starts empty, so only situations after a round are compared. Example: unguarded
        // 1->2 and 2->1 on "=1" from {1}: rounds give {2}, {1}, then {2} again, and the evolution
        // ends with stable false.
        if (!seen.insert(X).second) {
            evolution.X = X;
            return evolution;
        }
    }
}

std::vector<int> iec_outputs(tpen_BDD_fichier& chart, const ints& X0, const iec_evolution& evolution,
                             std::vector<int> values)
{
    const tpen_fichier& g = chart.chart();
    std::vector<int> outputs(g.nbr_outputs(), 0);
    // impulse selects event outputs (true) or the other outputs (false); conditions read the
    // situation passed and the inputs as given, since only iec_reaction's copy had its events
    // zeroed.
    auto emit = [&](int s, const ints& X, bool impulse) {
        set_activities(chart, X, values);
        for (int k = 0; k < g.nbr_actions(s); ++k) {
            const int o = g.ident_output(s, k);
            if ((g.type_output(o) == "event") == impulse &&
                holds(chart, chart.bdd_cond_action(s, k), values, "condition of an action of step", s))
                outputs[o] = 1;
        }
    };
    ints before = X0;
    // A step newly active after a round emits its event actions on that round's situation; before
    // tracks the situation before the round, starting from X0.
    for (const ints& after : evolution.rounds) {
        for (int s : after)
            if (!before.count(s))
                emit(s, after, true);
        before = after;
    }
    // Bool outputs come only from steps of the final situation, on that situation.
    for (int s : evolution.X)
        emit(s, evolution.X, false);
    return outputs;
}

} // namespace compil_test
