// -run: reactions read from a file and run on the compiled chart. Every
// function is evaluated on concrete values without building a node, so a run
// leaves the managers as the writers left them.
#include "kelm_run.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

namespace {

using situation = std::set<int>;

// CRLF files leave a trailing carriage return on each line read with getline; counting it as a
// separator keeps it out of the last token.
bool separator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r';
}

// Runs of separators never yield an empty token. For example, "a=1,, b=0\r" gives {"a=1", "b=0"},
// and a line of separators gives none.
std::vector<String> tokens_of(const String& line)
{
    std::vector<String> tokens;
    String current;
    for (char c : line) {
        if (separator(c)) {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// True for a non-empty string made only of 0 and 1: "0110" is true, while "" and "012" are false.
bool bits_only(const String& s)
{
    return !s.empty() && s.find_first_not_of("01") == String::npos;
}

// Reads name=0/1 tokens, each name one of names and given once; named
// receives the index and value of each. Returns "" or what is wrong, with
// kind ("input", "output") and place (where the tokens stand) in the text.
String named_values(const std::vector<String>& tokens, const std::vector<String>& names, const String& kind,
                    const String& place, std::vector<std::pair<size_t, int>>& named)
{
    // One flag per name, indexed like names, so that a name repeated on the same line is caught.
    std::vector<bool> seen(names.size(), false);
    for (const String& token : tokens) {
        const size_t equal = token.find('=');
        // A token with no '=' gets an empty value and is rejected with it. Only the exact values
        // "0" and "1" pass, so "a=01" and "a=" are refused.
        const String value = equal == String::npos ? String() : token.substr(equal + 1);
        if (equal == String::npos || (value != "0" && value != "1"))
            return "\"" + token + "\"" + place + " is not name=0 or name=1";
        const String name = token.substr(0, equal);
        // k is the index of the first name that matches, or names.size() when none does.
        const size_t k = std::find(names.begin(), names.end(), name) - names.begin();
        if (k == names.size())
            return "unknown " + kind + " \"" + name + "\"";
        if (seen[k])
            return kind + " \"" + name + "\" named twice";
        seen[k] = true;
        // Pairs are kept in token order, so the caller applies them in the order written.
        named.push_back({k, value == "1" ? 1 : 0});
    }
    return "";
}

// Names of the steps in index order, comma separated, such as "{X1,X3}". Once text holds more than
// the opening brace, a name has already been written.
String steps_text(const tpen_fichier& chart, const situation& S)
{
    String text = "{";
    for (int s : S)
        text += (text.size() > 1 ? "," : "") + chart.ma_table_etapes()[s].nom;
    return text + "}";
}

String value_text(int v)
{
    // 2, and any value other than 0 or 1, is written "?".
    return v == 0 ? "0" : v == 1 ? "1" : "?";
}

// Value of f (0, 1, or 2 when it depends on a variable left at 2).
int value_of(const bddpp_manager* m, const bdd& f, const std::vector<int>& values)
{
    // An empty handle gives 2 without calling the manager. Otherwise the function is evaluated on
    // the array, where 2 stands for an unknown variable.
    return f.node() ? m->Bdd_eval_for_literal(f, values.data()) : 2;
}

// The parts of one reaction's report shared by both modes.
class reaction_report {
public:
    // Maps each declared input, in declaration order, to its variable in the chart's manager by
    // name. Negative entries, for names the manager does not know, are skipped by chart_values.
    reaction_report(tpen_BDD_fichier& chart, const std::list<String>& impulse_outputs, std::ostream& out)
        : chart(chart), impulse_outputs(impulse_outputs), out(out)
    {
        for (const gt_declaration_variables& input : chart.chart().ma_table_inputs())
            input_variable.push_back(chart.man()->Index_var_by_name(input.nom()));
    }

    void begin(int number, const run_reaction& r, const situation& before)
    {
        out << std::endl << "reaction " << number << " (line " << r.line << ")" << std::endl;
        out << "  situation before: " << steps_text(chart.chart(), before) << std::endl;
        out << "  inputs:";
        const std::vector<gt_declaration_variables>& inputs = chart.chart().ma_table_inputs();
        // r.inputs is indexed like the declared inputs, so k names the same input in both.
        for (size_t k = 0; k < inputs.size(); ++k)
            out << " " << inputs[k].nom() << "=" << r.inputs[k];
        if (inputs.empty())
            out << " none declared";
        out << std::endl;
    }

    // Values of the chart's variables for the assertions and receptivities:
    // the inputs, the activities of before, every other variable unknown.
    std::vector<int> chart_values(const run_reaction& r, const situation& before) const
    {
        // Every entry starts unknown. Only the declared inputs and the step activities are then
        // set, so the entry and exit events of the steps stay at 2.
        std::vector<int> values(chart.man()->Nb_vars(), 2);
        for (size_t k = 0; k < input_variable.size(); ++k)
            if (input_variable[k] >= 0)
                values[input_variable[k]] = r.inputs[k];
        // Every step gets 0 or 1 here, so a function that reads only inputs and activities always
        // evaluates to 0 or 1.
        for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
            values[chart.ident_cond_X_etape(s)] = before.count(s) ? 1 : 0;
        return values;
    }

    // Writes each assertion that the values make false; true when one does.
    bool against_assertions(const std::vector<int>& values)
    {
        bool violated = false;
        for (int i = 0; i < chart.chart().nbr_assertions(); ++i) {
            // Only a definite 0 counts as a violation; an assertion that still depends on an
            // unknown variable lets the reaction run.
            if (value_of(chart.man(), chart.bdd_assertion(i), values) == 0) {
                out << "  assertion violated: \"" << chart.chart().assertion_textuelle(i) << "\"" << std::endl;
                violated = true;
            }
        }
        if (violated)
            out << "  reaction not run" << std::endl;
        return violated;
    }

    // "name=value" for each output, continuous ones then impulse ones.
    void outputs(const std::vector<String>& names, const std::vector<int>& values)
    {
        // Two passes over the same names: the first writes the outputs not listed in
        // impulse_outputs, the second writes those listed.
        for (bool impulse : {false, true}) {
            out << (impulse ? "  impulse outputs:" : "  continuous outputs:");
            bool any = false;
            for (size_t j = 0; j < names.size(); ++j) {
                const bool is_impulse =
                    std::find(impulse_outputs.begin(), impulse_outputs.end(), names[j]) != impulse_outputs.end();
                if (is_impulse != impulse)
                    continue;
                out << " " << names[j] << "=" << value_text(values[j]);
                any = true;
            }
            out << (any ? "" : " none") << std::endl;
        }
    }

    // Compares the outputs expected after "=>" with those just written;
    // writes the result when some are expected. True when one differs.
    bool against_expected(const run_reaction& r, const std::vector<String>& names, const std::vector<int>& values)
    {
        // With nothing expected, nothing is written and the reaction does not count as unexpected.
        if (r.expected.empty())
            return false;
        String met, differing;
        for (const std::pair<String, int>& e : r.expected) {
            // An expected name that is not among the outputs is read as 2, written "?", and so
            // always differs from its expected 0 or 1.
            const size_t j = std::find(names.begin(), names.end(), e.first) - names.begin();
            const String got = value_text(j < names.size() ? values[j] : 2);
            if (got == value_text(e.second))
                met += " " + e.first + "=" + got;
            else
                differing +=
                    "  output " + e.first + " differs: expected " + value_text(e.second) + ", got " + got + "\n";
        }
        // Either every expected output matched and is listed on one line, or only the differing
        // ones are written, one per line.
        if (differing.empty())
            out << "  expected outputs met:" << met << std::endl;
        else
            out << differing;
        return !differing.empty();
    }

    // A reaction not run checks none of its expected outputs.
    void expected_not_checked(const run_reaction& r)
    {
        if (!r.expected.empty())
            out << "  expected outputs not checked" << std::endl;
    }

    std::ostream& stream() { return out; }

private:
    tpen_BDD_fichier& chart;
    const std::list<String>& impulse_outputs;
    std::ostream& out;
    std::vector<long> input_variable;
};

// One reaction of the chart fired level by level under known inputs: every
// transition whose upstream steps are active and whose receptivity is true
// fires at once (a guarded one only from steps active at the start, once); a
// step active at the start, left and entered again stays active. Step
// events read what has happened so far; once nothing more can fire, those
// still unknown are taken as absent.
struct chart_firing {
    bool settled = true;
    // Transitions found firing a second time, when not settled.
    situation twice;
    std::vector<situation> fired;
    std::vector<situation> levels;
    situation final_situation;
};

// values is a copy: the event variables written here never reach the caller's array.
chart_firing fire_chart(const tpen_BDD_fichier& chart, const situation& X0, std::vector<int> values)
{
    const bddpp_manager* m = chart.man();
    const int transitions = chart.chart().nbr_transitions();
    chart_firing firing;
    situation X = X0, fired, entered, left;
    // Until events are closed, an event not yet seen is unknown (2) rather than absent, so a
    // receptivity waiting on it stays undecided instead of false.
    bool events_closed = false;
    // Each level that goes on fires at least one transition not fired before, so the bound leaves
    // room for one level per transition, the level that closes the events, and the final level.
    for (int level = 0; level <= transitions + 1; ++level) {
        for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
            // After closing, only the steps entered or left since then are set to 1; the others
            // keep the 0 they were given at closing.
            if (entered.count(s) || !events_closed)
                values[chart.ident_garde_RE_etape(s)] = entered.count(s) ? 1 : 2;
            if (left.count(s) || !events_closed)
                values[chart.ident_garde_FE_etape(s)] = left.count(s) ? 1 : 2;
        }
        situation T;
        bool undecided = false;
        for (int t = 0; t < transitions; ++t) {
            // A guarded transition fires at most once. Its upstream steps must also have been
            // active at the start, so a step entered during the reaction cannot enable it.
            const bool guarded = chart.transition_gardee(t);
            if (guarded && fired.count(t))
                continue;
            bool enabled = true;
            for (int s : chart.chart().ens_ident_pre_transition(t))
                enabled = enabled && X.count(s) && (!guarded || X0.count(s));
            if (!enabled)
                continue;
            const int v = value_of(m, chart.bdd_receptivite_transition(t), values);
            if (v == 1)
                T.insert(t);
            // Remembers whether some enabled transition's receptivity depends on an unknown event,
            // which decides whether closing the events can still change anything.
            undecided = undecided || v == 2;
        }
        // No transition is true on this level. If some receptivity was undecided, the events still
        // unseen are taken as absent once and the level is tried again; otherwise X is where the
        // reaction settles.
        if (T.empty()) {
            if (undecided && !events_closed) {
                events_closed = true;
                for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
                    if (!entered.count(s))
                        values[chart.ident_garde_RE_etape(s)] = 0;
                    if (!left.count(s))
                        values[chart.ident_garde_FE_etape(s)] = 0;
                }
                continue;
            }
            firing.final_situation = X;
            return firing;
        }
        // A transition in T that already fired means the reaction would loop; the loop stops and
        // the firing is reported as not settled.
        for (int t : T)
            if (fired.count(t))
                firing.twice.insert(t);
        if (!firing.twice.empty())
            break;
        // All of T fires together: steps upstream of T are deactivated and then steps downstream
        // are activated, so a step both left and entered on the same level stays active.
        const situation from = chart.chart().ens_ident_pre_ens_transitions(T);
        const situation to = chart.chart().ens_ident_post_ens_transitions(T);
        for (int s : from)
            X.erase(s);
        X.insert(to.begin(), to.end());
        left.insert(from.begin(), from.end());
        entered.insert(to.begin(), to.end());
        // A starting step once left and entered again stays active for the rest of the reaction.
        // For example, X0={1} with t:1→2, then u:2→1, then v:1→3 ends in {1,3}, not {3}.
        for (int s : X0)
            if (left.count(s) && entered.count(s))
                X.insert(s);
        fired.insert(T.begin(), T.end());
        firing.fired.push_back(T);
        firing.levels.push_back(X);
    }
    // Reached when a transition fired twice; final_situation stays empty.
    firing.settled = false;
    return firing;
}

String transitions_text(const tpen_fichier& chart, const situation& T)
{
    String text;
    for (int t : T)
        text += (text.empty() ? "t" : " t") + std::to_string(chart.ma_table_transitions()[t].numero);
    return text;
}

} // namespace

String lis_reactions(const tpen_fichier& chart, std::istream& in, std::vector<run_reaction>& reactions)
{
    const std::vector<gt_declaration_variables>& inputs = chart.ma_table_inputs();
    std::vector<String> input_names, output_names;
    for (const gt_declaration_variables& input : inputs)
        input_names.push_back(input.nom());
    for (const gt_declaration_variables& output : chart.ma_table_outputs())
        output_names.push_back(output.nom());
    // Values carried from one line to the next; every input starts at 0 before the first line.
    std::vector<int> held(inputs.size(), 0);
    String text;
    // line counts every line read, blank and comment lines included, so messages give the file's
    // line number.
    for (int line = 1; std::getline(in, text); ++line) {
        const String where = "line " + std::to_string(line) + ": ";
        // A byte-order mark, written by some editors, is not part of the first line.
        if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        const size_t comment = text.find('#');
        // A '#' anywhere ends the useful part of the line, so "=>" after it is ignored.
        const String content = comment == String::npos ? text : text.substr(0, comment);
        // The inputs, then after "=>" the outputs expected.
        const size_t arrow = content.find("=>");
        // Only the first "=>" splits the line. With no arrow, substr(0, npos) keeps the whole
        // content as inputs.
        const String expected = arrow == String::npos ? String() : content.substr(arrow + 2);
        const std::vector<String> tokens = tokens_of(content.substr(0, arrow));
        const std::vector<String> outcome = tokens_of(expected);
        // A blank or comment-only line is skipped; a line holding "=>" without inputs is an error
        // instead.
        if (tokens.empty() && arrow == String::npos)
            continue;
        if (tokens.empty())
            return where + "no inputs before \"=>\" (\"-\" keeps them)";
        run_reaction r;
        r.line = line;
        r.inputs = held;
        // Event inputs start absent on every line; bool inputs keep the value they held after the
        // previous line.
        for (size_t k = 0; k < inputs.size(); ++k)
            if (inputs[k].typev() == "event")
                r.inputs[k] = 0;
        // One token with '=' makes the whole line the named form; a bit token mixed in then fails
        // in named_values for having no '='.
        const bool pairs = std::any_of(tokens.begin(), tokens.end(),
                                       [](const String& t) { return t.find('=') != String::npos; });
        if (pairs) {
            std::vector<std::pair<size_t, int>> named;
            const String error = named_values(tokens, input_names, "input", "", named);
            if (!error.empty())
                return where + error;
            for (const std::pair<size_t, int>& n : named)
                r.inputs[n.first] = n.second;
        } else if (!(tokens.size() == 1 && tokens[0] == "-")) {
            String row;
            // Tokens are joined before counting, so for three inputs "011", "01 1" and "0,1,1"
            // give the same row.
            for (const String& token : tokens) {
                if (!bits_only(token))
                    return where + "\"" + token + "\" is neither name=0/1 nor a row of 0 and 1";
                row += token;
            }
            if (row.size() != inputs.size())
                return where + std::to_string(row.size()) + " values for " + std::to_string(inputs.size()) +
                       " inputs";
            for (size_t k = 0; k < inputs.size(); ++k)
                r.inputs[k] = row[k] == '1';
        }
        if (arrow != String::npos) {
            if (outcome.empty())
                return where + "no output after \"=>\"";
            // expected starts after the first arrow, so any arrow found in it is a second one.
            if (expected.find("=>") != String::npos)
                return where + "\"=>\" given twice";
            std::vector<std::pair<size_t, int>> named;
            const String error = named_values(outcome, output_names, "output", " after \"=>\"", named);
            if (!error.empty())
                return where + error;
            for (const std::pair<size_t, int>& n : named)
                r.expected.push_back({output_names[n.first], n.second});
        }
        // The event inputs set to 1 are carried too, but the next line resets them before use.
        held = r.inputs;
        reactions.push_back(r);
    }
    return "";
}

// Each reaction advances the automaton's situation X. Firing the chart under the same inputs only
// explains the step and is checked against the automaton, whose result is always the one kept.
run_summary reactions_FBA_put(tpen_BDD_fichier& chart, const FBA& fba, const std::vector<run_reaction>& reactions,
                              const std::list<String>& impulse_outputs, std::ostream& out)
{
    run_summary summary;
    reaction_report report(chart, impulse_outputs, out);
    const bddpp_manager* m = fba.get_manager();
    const int n = fba.get_state_variables_number();
    const int inputs = fba.get_inputs_number();
    const int actions = fba.get_actions_number();
    // The declared input of each input of the automaton.
    std::vector<int> declared(inputs, -1);
    // d runs downward, so when two declared inputs share a name, the lowest index wins. An
    // automaton input with no declared match stays -1 and is fed 0.
    for (int k = 0; k < inputs; ++k)
        for (int d = chart.chart().nbr_inputs() - 1; d >= 0; --d)
            if (chart.chart().ma_table_inputs()[d].nom() == fba.get_input(k))
                declared[k] = d;
    std::vector<String> action_names;
    for (int j = 0; j < actions; ++j)
        action_names.push_back(fba.get_action(j));

    situation X;
    // State variable i is treated as step i: X holds step indices and is written with steps_text.
    for (int i = 0; i < n; ++i)
        if (fba.variable_initialy_true(i))
            X.insert(i);
    out << "run of " << chart.chart().mon_nom_module() << " (reachable situations)" << std::endl;
    for (const run_reaction& r : reactions) {
        ++summary.reactions;
        report.begin(summary.reactions, r, X);
        // The chart's values serve both for the assertions and, later, as the starting values for
        // firing the chart.
        const std::vector<int> chart_values = report.chart_values(r, X);
        if (report.against_assertions(chart_values)) {
            ++summary.not_run;
            report.expected_not_checked(r);
            continue;
        }
        // Literal array of the automaton: state, next state, inputs.
        std::vector<int> values(2 * n + inputs, 2);
        for (int i = 0; i < n; ++i)
            values[i] = X.count(i) ? 1 : 0;
        for (int k = 0; k < inputs; ++k)
            values[2 * n + k] = declared[k] >= 0 ? r.inputs[declared[k]] : 0;
        situation Y;
        bool uncovered = false, undetermined = false;
        // A state variable must be forced to exactly one value. Forced to 1 only, it joins Y;
        // neither forcing true means no evolution, and both true means undetermined. A forcing
        // left at 2 counts as not true.
        for (int i = 0; i < n; ++i) {
            const bool up = value_of(m, fba.get_forcing_to_1(i), values) == 1;
            const bool down = value_of(m, fba.get_forcing_to_0(i), values) == 1;
            uncovered = uncovered || (!up && !down);
            undetermined = undetermined || (up && down);
            if (up)
                Y.insert(i);
        }
        if (uncovered || undetermined) {
            out << (undetermined ? "  the compiled automaton is undetermined"
                                 : "  the compiled automaton has no evolution")
                << " from this situation for these inputs: reaction not run" << std::endl;
            ++summary.not_run;
            report.expected_not_checked(r);
            continue;
        }

        const chart_firing firing = fire_chart(chart, X, chart_values);
        std::ostream& o = report.stream();
        // On any disagreement only the automaton's situation after is written; the chart's levels
        // are shown only when both end in Y.
        if (!firing.settled) {
            o << "  firing the chart does not settle (" << transitions_text(chart.chart(), firing.twice)
              << " fires again): levels not shown" << std::endl;
            ++summary.disagreements;
        } else if (firing.final_situation != Y) {
            o << "  firing the chart ends in " << steps_text(chart.chart(), firing.final_situation)
              << ", the compiled automaton in " << steps_text(chart.chart(), Y) << ": levels not shown" << std::endl;
            ++summary.disagreements;
        } else if (firing.levels.empty()) {
            o << "  no transition fires" << std::endl;
        } else {
            for (size_t k = 0; k < firing.levels.size(); ++k)
                o << "  level " << k + 1 << ": " << transitions_text(chart.chart(), firing.fired[k]) << " -> "
                  << steps_text(chart.chart(), firing.levels[k]) << std::endl;
        }
        o << "  situation after: " << steps_text(chart.chart(), Y) << std::endl;
        // The next state is filled in before the emissions are evaluated, since an action's
        // emission may read it.
        for (int i = 0; i < n; ++i)
            values[n + i] = Y.count(i) ? 1 : 0;
        std::vector<int> emitted;
        for (int j = 0; j < actions; ++j)
            emitted.push_back(value_of(m, fba.get_action_emission(j), values));
        report.outputs(action_names, emitted);
        if (report.against_expected(r, action_names, emitted))
            ++summary.unexpected;
        X = Y;
    }
    out.flush();
    return summary;
}

run_summary reactions_equations_put(tpen_BDD_fichier& chart, const b_automaton& automaton,
                                    const std::vector<run_reaction>& reactions,
                                    const std::list<String>& impulse_outputs, std::ostream& out)
{
    run_summary summary;
    reaction_report report(chart, impulse_outputs, out);
    bddpp_manager* m = automaton.manager_associe();
    const Bddexpressionwood* wood = automaton.wood_associee();
    const int n = automaton.nb_states();
    const int inputs = automaton.nb_inputs();
    std::vector<int> declared(inputs, -1);
    for (int k = 0; k < inputs; ++k)
        for (int d = chart.chart().nbr_inputs() - 1; d >= 0; --d)
            if (chart.chart().ma_table_inputs()[d].nom() == automaton.input_names()[k])
                declared[k] = d;
    // Registers are the steps, in step order; their events are locals.
    std::vector<long> entering(n, -1), leaving(n, -1);
    // State variables beyond the number of steps get no events. The events are found in the
    // automaton's manager by the names "RE" and "FE" followed by the step name.
    for (int i = 0; i < n && i < chart.chart().nbr_etapes(); ++i) {
        entering[i] = m->Index_var_by_name("RE" + chart.chart().ma_table_etapes()[i].nom);
        leaving[i] = m->Index_var_by_name("FE" + chart.chart().ma_table_etapes()[i].nom);
    }

    situation X;
    for (int i = 0; i < n; ++i)
        if (automaton.initial_value(i) == 1)
            X.insert(i);
    out << "run of " << chart.chart().mon_nom_module() << " (equational mode)" << std::endl;
    for (const run_reaction& r : reactions) {
        ++summary.reactions;
        report.begin(summary.reactions, r, X);
        if (report.against_assertions(report.chart_values(r, X))) {
            ++summary.not_run;
            report.expected_not_checked(r);
            continue;
        }
        // The array spans every variable of the automaton's manager: state, next state and inputs
        // as in the FBA layout, outputs from 2n+inputs, and locals beyond.
        std::vector<int> values(m->Nb_vars(), 2);
        for (int i = 0; i < n; ++i)
            values[i] = X.count(i) ? 1 : 0;
        for (int k = 0; k < inputs; ++k)
            values[2 * n + k] = declared[k] >= 0 ? r.inputs[declared[k]] : 0;
        // The equations, once made sortable, have no loop left: evaluating
        // them until nothing changes decides every one that can be decided.
        for (bool changed = true; changed;) {
            changed = false;
            for (int k = 0; k < wood->exp_number(); ++k) {
                const Bddexpression* e = wood->exp(k);
                const long v = m->Bdd_if_index(e->getBddVar());
                // An equation whose variable is already known, or falls outside the array, is left
                // alone; values set from the reaction are never overwritten.
                if (v < 0 || v >= static_cast<long>(values.size()) || values[v] != 2)
                    continue;
                values[v] = value_of(m, e->getBddExp(), values);
                changed = changed || values[v] != 2;
            }
        }
        String undecided;
        // Any next-state register left at 2 refuses the reaction, and their names are listed in
        // register order.
        for (int i = 0; i < n; ++i)
            if (values[n + i] == 2)
                undecided += (undecided.empty() ? "" : ", ") + automaton.next_names()[i];
        if (!undecided.empty()) {
            out << "  the equations leave " << undecided << " undetermined: reaction not run" << std::endl;
            ++summary.not_run;
            report.expected_not_checked(r);
            continue;
        }
        situation Y, entered, left;
        for (int i = 0; i < n; ++i) {
            if (values[n + i] == 1)
                Y.insert(i);
            if (entering[i] >= 0 && values[entering[i]] == 1)
                entered.insert(i);
            if (leaving[i] >= 0 && values[leaving[i]] == 1)
                left.insert(i);
        }
        out << "  entered: " << steps_text(chart.chart(), entered) << std::endl;
        out << "  left: " << steps_text(chart.chart(), left) << std::endl;
        out << "  situation after: " << steps_text(chart.chart(), Y) << std::endl;
        out << "  registers after:";
        for (int i = 0; i < n; ++i)
            out << " " << automaton.state_names()[i] << "=" << value_text(values[n + i]);
        out << std::endl;
        std::vector<int> emitted;
        // Outputs read straight from the array may still be 2 and are then written "?".
        for (int j = 0; j < automaton.nb_outputs(); ++j)
            emitted.push_back(values[2 * n + inputs + j]);
        report.outputs(automaton.output_names(), emitted);
        if (report.against_expected(r, automaton.output_names(), emitted))
            ++summary.unexpected;
        X = Y;
    }
    out.flush();
    return summary;
}
