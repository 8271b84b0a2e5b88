/*
 * Evaluates the equational semantics of a chart reaction by reaction with three-valued logic, and
 * generates random small charts as .gt text. run carries the step activities X across the
 * valuations: for each one it writes the inputs and X into a literal array, iterates the fire,
 * set, reset and RTL signals from unknown to a fixpoint, derives the next situation and the
 * activation signal re, then the outputs and registers. and3 and or3 are the conjunction and
 * disjunction over 0, 1 and UNKNOWN. random_chart draws every choice from one generator seeded by
 * its argument, so a seed always yields the same text.
 */
#include "compil/equational_reference.h"

#include <random>
#include <sstream>

namespace eq_reference {

namespace {

// Third truth value beside 0 and 1; every signal of a reaction starts here and becomes 0 or 1 only
// when the inputs and other signals decide it.
const int UNKNOWN = 2;

// A false operand decides the result even when the other is unknown: and3(0, 2) is 0, while
// and3(1, 2) stays 2.
int and3(int x, int y)
{
    if (x == 0 || y == 0)
        return 0;
    return x == 1 && y == 1 ? 1 : UNKNOWN;
}

// A true operand decides the result: or3(1, 2) is 1, while or3(0, 2) stays 2.
int or3(int x, int y)
{
    if (x == 1 || y == 1)
        return 1;
    return x == 0 && y == 0 ? 0 : UNKNOWN;
}

// Qualifiers R, S and P act on the activation of a step, so their actions read re below rather
// than next.
bool on_activation(int qualifier)
{
    return qualifier == ACTION_R || qualifier == ACTION_S || qualifier == ACTION_P;
}

} // namespace

std::vector<reaction> run(tpen_BDD_fichier& chart, const std::vector<std::map<String, int>>& inputs)
{
    bddpp_manager* m = chart.man();
    const int ns = chart.chart().nbr_etapes();
    const int nt = chart.chart().nbr_transitions();
    const std::vector<tpen_etape>& steps = chart.chart().ma_table_etapes();
    std::vector<bdd> receptivities;
    // Each receptivity is conjoined with the general assertion, so a valuation that breaks the
    // assertions fires no transition.
    for (int t = 0; t < nt; ++t)
        receptivities.push_back(m->Bdd_and(chart.bdd_receptivite_transition(t), chart.bdd_assertion_generale()));
    std::vector<int> X(ns);
    for (int s = 0; s < ns; ++s)
        X[s] = chart.chart().etape_initiale(s) ? 1 : 0;

    std::vector<reaction> result;
    for (const std::map<String, int>& valuation : inputs) {
        // Variables not written below (edges, RTL, _pre_ values) read 0.
        std::vector<int> values(m->Nb_vars(), 0);
        for (const auto& input : valuation)
            values[m->Index_var_by_name(input.first)] = input.second;
        for (int s = 0; s < ns; ++s)
            values[chart.ident_cond_X_etape(s)] = X[s];
        auto eval = [&](const bdd& f) { return m->Bdd_eval_for_literal(f, values.data()); };

        std::vector<int> fire(nt, UNKNOWN), set(ns, UNKNOWN), reset(ns, UNKNOWN), rtl(ns, UNKNOWN);
        // Each pass recomputes every signal from the values of the previous pass and stops only
        // after a pass that changes no cell.
        for (bool changed = true; changed;) {
            changed = false;
            auto update = [&changed](int& cell, int value) {
                changed = changed || cell != value;
                cell = value;
            };
            for (int t = 0; t < nt; ++t) {
                int f = eval(receptivities[t]);
                for (int s : chart.chart().ens_ident_pre_transition(t))
                    f = and3(f, chart.transition_gardee(t) ? X[s] : rtl[s]);
                update(fire[t], f);
            }
            for (int s = 0; s < ns; ++s) {
                // in and out start at 0, so a step with no transition into it is never set and one
                // with no transition out of it is never reset.
                int in = 0, out = 0;
                for (int t : steps[s].transitions_pre)
                    in = or3(in, fire[t]);
                for (int t : steps[s].transitions_post)
                    out = or3(out, fire[t]);
                update(set[s], in);
                update(reset[s], out);
                // rtl is X or set: with X = 0 and set still UNKNOWN it stays UNKNOWN, so a loop of
                // unguarded transitions through inactive steps never becomes decided.
                update(rtl[s], or3(X[s], in));
            }
        }

        reaction r;
        std::vector<int> next(ns), re(ns);
        for (int s = 0; s < ns; ++s) {
            // One unknown set or reset marks the whole reaction undetermined; the next situation
            // is still computed, with UNKNOWN equal to neither 1 nor 0.
            if (set[s] == UNKNOWN || reset[s] == UNKNOWN)
                r.determined = 0;
            // X = 1, set = 1, reset = 1 gives 1: a step left and entered again stays active. X =
            // 0, set = 1, reset = 1 gives 0: a step entered and left within the reaction ends
            // inactive.
            next[s] = (X[s] && set[s] == 1) || (X[s] && reset[s] == 0) || (reset[s] == 0 && set[s] == 1);
            // re marks an activation: a step set while inactive, or set and reset at once; X = 1,
            // set = 1, reset = 0 gives re = 0, being active all along.
            re[s] = (reset[s] == 1 && set[s] == 1) || (!X[s] && set[s] == 1);
        }
        // Each output is the OR over all actions of all steps that write it, counting only
        // conditions that evaluate exactly to 1.
        for (int j = 0; j < chart.chart().nbr_outputs(); ++j) {
            int o = 0;
            for (int s = 0; s < ns; ++s) {
                int k = 0;
                // k counts the actions of the step in order, so that bdd_cond_action(s, k) names
                // the same action.
                for (const tpen_action& action : steps[s].actions) {
                    if (action.ident_output == j && eval(chart.bdd_cond_action(s, k)) == 1)
                        o = o || (on_activation(action.qualificatif) ? re[s] : next[s]);
                    ++k;
                }
            }
            r.outputs[chart.chart().nom_output(j)] = o;
        }
        // X is overwritten here, so the registers hold activities after the reaction and the next
        // valuation starts from them.
        for (int s = 0; s < ns; ++s) {
            X[s] = next[s];
            r.registers["X" + chart.chart().nom_etape(s)] = X[s];
        }
        result.push_back(r);
    }
    return result;
}

std::string random_chart(unsigned seed, bool comparable)
{
    // Every choice takes rng() modulo n, so the text depends only on seed and comparable.
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
    // Two to four steps.
    const int ns = 2 + pick(3);
    // Step i is named i + 1: names and indices differ.
    const std::vector<std::string> conditions = {"a", "b", "not a", "a and b", "b or c", "not c", "=1",
                                                 "a and not b", "c", "X1 or a", "X2"};
    const std::vector<std::string> guards = {"", "a", "not b", "X1"};
    const std::vector<std::string> action_conditions = {"1", "a", "not b", "X2 or c"};

    std::ostringstream g;
    g << "Name: m\nInput:\n\"a\": bool\n\"b\": bool\n\"c\": bool\nEndInput:\n"
         "Output:\n\"o\": bool\n\"p\": event\nEndOutput:\nStep:\n";
    for (int s = 0; s < ns; ++s) {
        // Step 0 is always initial, the others one time in five; step s is named s + 1 and placed
        // at 100 * s.
        g << (s == 0 || pick(5) == 0 ? "IS" : "NS") << ": " << s + 1 << " " << 100 * s << " 0\n";
        const int actions = pick(3);
        if (actions == 0)
            continue;
        g << "Action:\n";
        for (int k = 0; k < actions; ++k) {
            const int output = pick(2);
            // Output 0 is o (bool) and output 1 is p (event) by declaration order; a comparable
            // chart puts P only on p and N only on o.
            const bool pulse = comparable ? output == 1 : pick(2) == 0;
            g << output << " \"" << (pulse ? "P" : "N") << "\" : \""
              << action_conditions[pick(static_cast<int>(action_conditions.size()))] << "\"\n";
        }
        g << "EndAction:\n";
    }
    g << "EndStep:\nTransition:\n";
    // Between ns and ns + 2 transitions.
    const int nt = ns + pick(3);
    for (int t = 0; t < nt; ++t) {
        std::string pre, post;
        // Mostly one step upstream; sometimes two, sometimes none.
        const int n_pre = pick(8) == 0 ? 0 : 1 + (pick(4) == 0);
        for (int k = 0; k < n_pre; ++k)
            pre += (k ? "," : "") + std::to_string(pick(ns));
        const int n_post = 1 + (pick(4) == 0);
        for (int k = 0; k < n_post; ++k)
            post += (k ? "," : "") + std::to_string(pick(ns));
        std::string receptivity = conditions[pick(static_cast<int>(conditions.size()))];
        // A guard prefix is added half the time, never to "=1"; the empty guard gives
        // ":condition".
        if (pick(2) && receptivity != "=1")
            receptivity = guards[pick(static_cast<int>(guards.size()))] + ":" + receptivity;
        // Transition t is named t + 10, so names and indices differ here too.
        g << (t ? ",\n" : "") << t + 10 << " " << 100 * t << " 50 FR: " << (pre.empty() ? "" : "(" + pre + ")")
          << " TO: (" << post << ") : \"" << receptivity << "\"";
    }
    // Only a non-comparable chart may get an assertion, one time in four.
    g << "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n" << (pick(4) == 0 && !comparable ? "\"not (a and b)\"" : "")
      << "\nEndAssertion:\n";
    return g.str();
}

} // namespace eq_reference
