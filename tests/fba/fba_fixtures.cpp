/*
 * Turns the plain chart descriptions into FBA automata and provides the fixed charts that the
 * automaton and writer tests share. build copies the chart's inputs, actions and steps into the
 * lists the FBA constructor takes. It then adds each continuous action as a post-evolution and
 * each evolution as a transition, parsing every condition text with the new automaton's own
 * manager. Conditions can only be parsed once the FBA exists, because that manager holds the names
 * they use. A bad condition or an unknown action name records a test failure through EXPECT rather
 * than throwing.
 */
#include "fba/fba_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>

namespace fba_test {

bdd parse(const FBA& fba, const std::string& text)
{
    // Both checks are needed: a syntax error shows up in error, while a name that is not one of
    // the automaton's variables shows up only in Parse_unknown_names.
    int error = 0;
    bdd f = fba.get_manager()->Parse_expression(text, &error);
    EXPECT_EQ(error, 0) << "condition \"" << text << "\"";
    EXPECT_TRUE(fba.get_manager()->Parse_unknown_names().empty()) << "condition \"" << text << "\"";
    return f;
}

static int action_index(const chart& c, const std::string& name)
{
    // The position in c.actions is the FBA's action index, because build passes the actions in
    // this same order; in press_chart, "beep" gives 1.
    auto it = std::find(c.actions.begin(), c.actions.end(), name);
    EXPECT_NE(it, c.actions.end()) << "action " << name;
    return static_cast<int>(it - c.actions.begin());
}

std::unique_ptr<FBA> build(const chart& c)
{
    std::list<FSM_input> inputs(c.inputs.begin(), c.inputs.end());
    std::list<String> actions(c.actions.begin(), c.actions.end());
    std::list<String> steps(c.steps.begin(), c.steps.end());
    // The order of c.actions copied here fixes the indices that action_index and the emitted
    // vectors below rely on.
    auto fba = std::make_unique<FBA>(c.name, c.initial, inputs, actions, steps);
    bddpp_manager* m = fba->get_manager();
    // Each continuous action becomes a post-evolution on its step; door_chart's entry gives step
    // 0, action 0 (motor) and the constant condition "1".
    for (const continuous_action& a : c.continuous)
        fba->add_post_evolution(a.step, action_index(c, a.action), parse(*fba, a.cond));
    for (const evolution& e : c.evolutions) {
        // Every action starts with the constant false and each named action becomes constant true;
        // press_chart's "a & e" evolution gives {zero, one, zero} for lamp, beep, alarm.
        std::vector<bdd> emitted(c.actions.size(), m->Bdd_zero());
        for (const std::string& name : e.emitted)
            emitted[action_index(c, name)] = m->Bdd_one();
        const bdd cond = parse(*fba, e.cond);
        // emitted.data() is passed as a raw array with one entry per action, indexed like
        // c.actions.
        fba->add_evolution(FBA_transition(fba.get(), e.initial, e.final_steps, emitted.data(), cond));
    }
    return fba;
}

chart door_chart()
{
    chart c;
    c.name = "door";
    c.initial = {0};
    c.inputs = {FSM_input(boolean, "open"), FSM_input(pure, "tick")};
    c.actions = {"motor"};
    c.steps = {"0", "1"};
    c.continuous = {{0, "motor", "1"}};
    c.evolutions = {
        {{0}, {0}, "!open", {}},
        {{0}, {1}, "open", {}},
        {{1}, {1}, "!open", {}},
        {{1}, {1}, "open", {}},
    };
    return c;
}

chart press_chart()
{
    chart c;
    c.name = "press";
    c.initial = {0};
    c.inputs = {FSM_input(boolean, "a"), FSM_input(pure, "e")};
    c.actions = {"lamp", "beep", "alarm"};
    c.steps = {"1", "5"};
    c.continuous = {{1, "lamp", "e"}};
    c.evolutions = {
        {{0}, {0}, "!a", {}},
        {{0}, {0}, "a & !e", {}},
        {{0}, {1}, "a & e", {"beep"}},
        {{1}, {1}, "a", {}},
        {{1}, {0}, "!a", {}},
    };
    return c;
}

chart bare_chart()
{
    chart c;
    c.name = "bare";
    // The initial situation is two active steps; its only evolution, with the constant condition
    // "1", leads to step 1 alone.
    c.initial = {0, 2};
    c.steps = {"0", "1", "2"};
    c.evolutions = {
        {{0, 2}, {1}, "1", {}},
        {{1}, {1}, "1", {}},
    };
    return c;
}

chart mixer_chart()
{
    chart c;
    c.name = "mixer";
    c.initial = {0};
    c.inputs = {FSM_input(boolean, "start"), FSM_input(boolean, "full"), FSM_input(pure, "tick")};
    c.actions = {"pump", "valve", "done", "blink"};
    c.steps = {"0", "1", "2"};
    c.continuous = {{1, "pump", "!full"}, {2, "valve", "1"}, {0, "blink", "tick"}};
    c.evolutions = {
        {{0}, {0}, "!start", {}},
        {{0}, {1}, "start & !full", {}},
        {{0}, {2}, "start & full", {}},
        {{1}, {1}, "!full", {}},
        {{1}, {2}, "full & (start | !tick)", {}},
        {{1}, {0}, "full & !start & tick", {"done"}},
        {{2}, {2}, "start | !tick", {}},
        {{2}, {0}, "tick & !start", {"done"}},
    };
    return c;
}

chart reserved_chart()
{
    chart c;
    c.name = "reserved_words";
    c.initial = {0};
    c.inputs = {FSM_input(boolean, "in"), FSM_input(boolean, "case"), FSM_input(boolean, "node"),
                FSM_input(boolean, "loop")};
    c.actions = {"out", "signal"};
    c.steps = {"0", "1"};
    // Step 1's signal reads three inputs named with reserved words, so a writer's renaming must
    // reach inside conditions as well as declarations.
    c.continuous = {{0, "out", "1"}, {1, "signal", "case | node | loop"}};
    c.evolutions = {
        {{0}, {0}, "!in", {}},
        {{0}, {1}, "in", {}},
        {{1}, {1}, "in", {}},
        {{1}, {0}, "!in", {}},
    };
    return c;
}

} // namespace fba_test
