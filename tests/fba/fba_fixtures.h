// Small automata built as the reachable-situation compilation would build
// them from a chart, for the tests of the automaton and of its writers.
#ifndef KELM_TEST_FBA_FIXTURES_H
#define KELM_TEST_FBA_FIXTURES_H

#include "FBA.h"

#include <memory>
#include <string>
#include <vector>

namespace fba_test {

// One evolution: the situation before, the situation after, the input
// condition, and the names of the actions emitted on the way.
struct evolution {
    std::set<int> initial;
    std::set<int> final_steps;
    std::string cond;
    std::vector<std::string> emitted;
};

// A continuous action: emitted while step is active (next situation) and cond holds.
struct continuous_action {
    int step;
    std::string action;
    std::string cond;
};

struct chart {
    std::string name;
    std::set<int> initial;
    std::vector<FSM_input> inputs;
    std::vector<std::string> actions;
    std::vector<std::string> steps;
    std::vector<continuous_action> continuous;
    std::vector<evolution> evolutions;
};

// Conditions are texts of the expression parser over the automaton's
// variable names; a text that does not parse fails the calling test.
bdd parse(const FBA& fba, const std::string& text);
std::unique_ptr<FBA> build(const chart& c);

// examples/door.gt: initial step 0 with the continuous action motor, a
// transition on open to step 1, which has no way out; tick is an event.
chart door_chart();
// Steps "1" (initial) and "5"; a and e lead from 1 to 5 and emits the impulse
// beep, not a leads back; lamp is emitted in step 5 while e holds; the
// impulse alarm is never emitted.
chart press_chart();
// Three steps, two of them initial, no input, no action.
chart bare_chart();
// Three steps in a cycle with transient evolutions: start leads from 0 to 1,
// full from 1 to 2, tick without start from 2 back to 0 emitting the impulse
// done; pump (step 1, while not full), valve (step 2) and blink (step 0,
// while tick) are continuous.
chart mixer_chart();
// The automaton of tests/golden/driver/reserved_words.gt: inputs in, case,
// node and loop, outputs out and signal, all reserved words of some target
// language. in leads from step 0 to step 1, not in back; out is emitted in
// step 0, signal in step 1 while case, node or loop holds.
chart reserved_chart();

} // namespace fba_test

#endif
