/*
 * Builds a b_automaton from a chart_def, turning each step's activity, the firing of each
 * transition and each action's output into BDD equations. react then works out, without the
 * library's simulator, every variable's value in one reaction from the given register and input
 * values. simulate chains reactions over a sequence of input valuations and carries the next-state
 * values forward as registers. input_sequence makes repeatable pseudo-random inputs from a seed,
 * and run_command captures a shell command's combined output and exit status.
 */
#include "equations/equation_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <list>
#include <stdexcept>

namespace eq_fixture {

namespace {

// Throws rather than returning a partial BDD, so a malformed fixture expression fails the test
// outright.
bdd parse(bddpp_manager* manager, const String& text)
{
    int error = 0;
    bdd f = manager->Parse_expression(text, &error);
    if (error)
        throw std::runtime_error("fixture expression does not parse: " + text);
    return f;
}

bdd var(bddpp_manager* manager, const String& name)
{
    return manager->Bdd_var_by_name(name);
}

} // namespace

std::unique_ptr<b_automaton> build(const chart_def& chart)
{
    // Step "2" adds state X2, next X2next and locals X2_Reset, X2_Set, RE2, FE2, ZX2 and RTL2;
    // equations refer to these variables by name.
    std::list<String> state, next, inputs(chart.inputs.begin(), chart.inputs.end()),
        outputs(chart.outputs.begin(), chart.outputs.end()), locals;
    for (const step_def& s : chart.steps) {
        state.push_back("X" + s.name);
        next.push_back("X" + s.name + "next");
        for (const char* kind : {"_Reset", "_Set"})
            locals.push_back("X" + s.name + kind);
        for (const char* kind : {"RE", "FE", "ZX", "RTL"})
            locals.push_back(kind + s.name);
    }
    b_autom_dec dec(state, next, inputs, outputs, locals);
    bddpp_manager* manager = dec.manager_associe();
    // Only the first steps.size() entries get 0 or 1, in step order, so this relies on the state
    // variables having the lowest indices; every other entry stays 2.
    std::vector<int> initial(manager->Nb_vars(), 2);
    for (size_t i = 0; i < chart.steps.size(); i++)
        initial[i] = chart.steps[i].initial ? 1 : 0;
    const bdd one = manager->Bdd_one();
    const bdd zero = manager->Bdd_zero();
    auto automaton = std::make_unique<b_automaton>(&dec, initial.data(), one, one);
    Bddexpressionwood* wood = automaton->wood_associee();

    // Each output starts as constant zero, and the action loop below ORs its terms in.
    for (const String& o : chart.outputs)
        new Bddexpression(o, wood, var(manager, o), zero);
    for (size_t k = 0; k < chart.steps.size(); k++) {
        const String n = chart.steps[k].name;
        const bdd x = var(manager, "X" + n);
        const bdd reset = var(manager, "X" + n + "_Reset");
        const bdd set = var(manager, "X" + n + "_Set");
        const bdd not_reset = manager->Bdd_not(reset);
        const bdd not_x = manager->Bdd_not(x);
        bdd t1 = manager->Bdd_and(x, set);
        bdd t2 = manager->Bdd_and(x, not_reset);
        // With x = 1, next is set or not reset; with x = 0, next is set and not reset. So x = 1,
        // reset = 1, set = 1 stays active, while x = 0 with both set and reset stays inactive.
        bdd next_value = manager->Bdd_or(t1, t2);
        bdd t3 = manager->Bdd_and(not_reset, set);
        next_value = manager->Bdd_or(next_value, t3);
        const bdd rtl = manager->Bdd_or(x, set);
        t1 = manager->Bdd_and(reset, set);
        t2 = manager->Bdd_and(not_x, set);
        // RTL is x or set; RE is set and (reset or not x); FE below is reset and (x or set).
        const bdd re = manager->Bdd_or(t1, t2);
        t1 = manager->Bdd_and(x, reset);
        t2 = manager->Bdd_and(reset, set);
        const bdd fe = manager->Bdd_or(t1, t2);
        new Bddexpression("X" + n + "next", wood, var(manager, "X" + n + "next"), next_value);
        new Bddexpression("RTL" + n, wood, var(manager, "RTL" + n), rtl);
        new Bddexpression("RE" + n, wood, var(manager, "RE" + n), re);
        new Bddexpression("FE" + n, wood, var(manager, "FE" + n), fe);
        // ZX gets the same BDD as the next value.
        new Bddexpression("ZX" + n, wood, var(manager, "ZX" + n), next_value);
        // Reset and Set start at zero; the transition loop ORs each firing condition into them.
        new Bddexpression("X" + n + "_Reset", wood, reset, zero);
        new Bddexpression("X" + n + "_Set", wood, set, zero);
        for (const action_def& a : chart.actions) {
            if (a.step != static_cast<int>(k))
                continue;
            Bddexpression* out = wood->exp_by_name(chart.outputs[a.output]);
            const bdd c = parse(manager, a.condition);
            // Qualifiers 2 to 4 gate the condition with RE of the step and any other qualifier
            // with ZX; for example, step 2 with qualifier 3 and condition b ORs (b and RE2) into
            // the output.
            const bool on_activation = a.qualifier >= 2 && a.qualifier <= 4;
            const bdd when = on_activation ? var(manager, "RE" + n) : var(manager, "ZX" + n);
            const bdd term = manager->Bdd_and(c, when);
            out->setBddExp(manager->Bdd_or(out->getBddExp(), term), 0, 0);
        }
    }
    const bdd assertion = parse(manager, chart.assertion);
    for (const transition_def& t : chart.transitions) {
        bdd fire = parse(manager, t.receptivity);
        fire = manager->Bdd_and(fire, assertion);
        for (int s : t.pre) {
            const String n = chart.steps[s].name;
            // A guarded transition needs X of each of its source steps, any other one needs RTL,
            // which also holds for a step being set in the same reaction.
            fire = manager->Bdd_and(fire, var(manager, (t.guarded ? "X" : "RTL") + n));
        }
        // A step that is both the source and the target of firing transitions gets Reset and Set
        // together, and by the next-value table it then stays active.
        for (int s : t.pre) {
            Bddexpression* e = wood->exp_by_index(manager->Index_var_by_name("X" + chart.steps[s].name + "_Reset"));
            e->setBddExp(manager->Bdd_or(e->getBddExp(), fire), 0, 0);
        }
        for (int s : t.post) {
            Bddexpression* e = wood->exp_by_index(manager->Index_var_by_name("X" + chart.steps[s].name + "_Set"));
            e->setBddExp(manager->Bdd_or(e->getBddExp(), fire), 0, 0);
        }
    }
    return automaton;
}

chart_def two_step_chart()
{
    chart_def c;
    c.steps = {{"1", 1}, {"2", 0}};
    c.inputs = {"a", "b"};
    c.outputs = {"o", "p"};
    c.transitions = {{{0}, {1}, "a", 1}, {{1}, {0}, "b", 0}};
    c.actions = {{1, 0, 1, "1"}, {1, 1, 3, "b"}};
    return c;
}

chart_def three_step_chart()
{
    chart_def c;
    c.steps = {{"1", 1}, {"2", 0}, {"3", 0}};
    c.inputs = {"a", "b", "c"};
    c.outputs = {"go", "left", "stop"};
    c.transitions = {{{0}, {1}, "a and not b", 1},
                     {{0}, {2}, "b", 1},
                     {{1}, {2}, "c", 0},
                     {{2}, {0}, "not c", 1}};
    c.actions = {{0, 0, 1, "not a"}, {1, 1, 3, "1"}, {2, 2, 1, "c or a"}, {1, 2, 1, "b"}};
    return c;
}

chart_def loop_chart()
{
    chart_def c;
    c.steps = {{"1", 1}, {"2", 0}};
    c.inputs = {"a"};
    c.outputs = {"o"};
    c.transitions = {{{0}, {1}, "a", 0}, {{1}, {0}, "not a", 0}};
    c.actions = {{1, 0, 1, "1"}};
    return c;
}

std::map<String, int> react(const b_automaton& automaton, const std::map<String, int>& registers,
                            const std::map<String, int>& inputs)
{
    bddpp_manager* manager = automaton.manager_associe();
    const Bddexpressionwood* wood = automaton.wood_associee();
    // Registers and inputs are stored under their variable indices; every other variable is
    // computed on first use from its expression and remembered.
    std::map<long, int> values;
    for (const auto& r : registers)
        values[manager->Index_var_by_name(r.first)] = r.second;
    for (const auto& x : inputs)
        values[manager->Index_var_by_name(x.first)] = x.second;

    std::function<int(long)> value_of;
    // The link passed down is multiplied by each else edge's link and left unchanged on a then
    // edge; a constant leaf reads 1 only when the accumulated link equals 1.
    std::function<int(int, const bdd_node*)> eval = [&](int link, const bdd_node* node) {
        if (node->is_constant())
            return link == 1 ? 1 : 0;
        // The node's variable is valued through value_of, so any local it depends on is computed
        // first; both lambdas are std::function so they can call each other.
        if (value_of(manager->Bdd_node_index(node)))
            return eval(link, node->get_then_node());
        return eval(link * node->get_else_link(), node->get_else_node());
    };
    value_of = [&](long i) {
        auto found = values.find(i);
        if (found != values.end())
            return found->second;
        int v = 0;
        // A variable with no expression in the wood, or an index beyond the wood's count, reads 0.
        if (i < wood->Nb_vars() && wood->Exp_table()[i]) {
            values[i] = 0; // a loop would read 0 instead of recursing for ever
            const bdd& f = wood->Exp_table()[i]->getBddExp();
            v = eval(f.link_type(), f.node());
        }
        values[i] = v;
        return v;
    };
    std::map<String, int> result;
    // The result holds every manager variable, the seeded registers and inputs included.
    for (long i = 0; i < manager->Nb_vars(); i++)
        result[manager->Name_var_by_index(i)] = value_of(i);
    return result;
}

std::vector<std::map<String, int>> input_sequence(const std::vector<String>& inputs, int length, unsigned seed)
{
    std::vector<std::map<String, int>> sequence;
    unsigned state = seed;
    for (int k = 0; k < length; k++) {
        std::map<String, int> valuation;
        for (const String& x : inputs) {
            // Each input of each reaction advances the generator once and takes bit 16, so the
            // same seed and the same input order give the same sequence; unsigned arithmetic
            // wraps.
            state = state * 1103515245u + 12345u;
            valuation[x] = (state >> 16) & 1;
        }
        sequence.push_back(valuation);
    }
    return sequence;
}

std::vector<trace_line> simulate(const b_automaton& automaton, const std::vector<std::map<String, int>>& inputs)
{
    std::map<String, int> registers;
    for (int i = 0; i < automaton.nb_states(); i++)
        registers[automaton.state_names()[i]] = automaton.initial_value(i) == 1;
    std::vector<trace_line> trace;
    for (const auto& valuation : inputs) {
        const std::map<String, int> values = react(automaton, registers, valuation);
        trace_line line;
        for (const String& o : automaton.output_names())
            line.outputs[o] = values.at(o);
        for (int i = 0; i < automaton.nb_states(); i++)
            registers[automaton.state_names()[i]] = values.at(automaton.next_names()[i]);
        line.registers = registers;
        trace.push_back(line);
    }
    return trace;
}

int run_command(const std::string& command, std::string& output)
{
    output.clear();
    // Standard error is merged into the captured output by appending 2>&1 to the command.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    // -1 when popen fails or the command did not exit normally, otherwise its exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace eq_fixture
