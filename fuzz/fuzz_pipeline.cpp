// Fuzz target: the pipeline of a run up to the interpreted-parallelism check,
// on small charts generated from the fuzzer's bytes. Each chart is written as
// .gt text, read, given its BDD form, checked, and checked for interpreted
// parallelism in the driver's order; the reader's chart, the variables, every
// receptivity and the parallelism verdict are compared with what the
// generated chart means, computed here by plain evaluation.
#include "gt_round_trip.h"
#include "reference_expression.h"

#include "chart_stages.h"
#include "kelm_error.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

using fuzz_ref::expr;
using fuzz_ref::expr_ptr;

namespace {

// Prints the label, the detail and the whole generated .gt text, then aborts so the fuzzer keeps
// the input as a crash. The chart text is enough to reproduce the case by handing it to the
// reader.
[[noreturn]] void finding(const char* what, const std::string& chart, const std::string& detail = "")
{
    std::fprintf(stderr, "fuzz_pipeline: %s %s\n--- chart:\n%s\n", what, detail.c_str(), chart.c_str());
    std::abort();
}

// ---------------------------------------------------------------- generation

struct generated_text {
    // The exact characters written between quotes in the .gt output. When a tree exists, print
    // built this text from it, so both describe the same boolean function; a priority prefix may
    // precede it without changing the tree.
    std::string text;
    // Null for a text that is not parsed ("=1" receptivities, empty texts).
    expr_ptr tree;
};

// The kind decides how meaning_of reads the receptivity: PLAIN evaluates first.tree, GUARDED
// requires both parts, CONSTANT_ONE is always true and EMPTY always false. text is what gt_text
// writes, and check_reading requires the reader to keep it unchanged.
struct receptivity {
    enum kind_t { PLAIN, GUARDED, CONSTANT_ONE, EMPTY } kind = PLAIN;
    generated_text first;
    generated_text second;
    std::string text;
};

// type holds one of the ETAPE_* constants, and gt_text indexes its keyword table by type minus
// ETAPE_IS. number becomes the step's name and the suffix of its X, RE, FE and RTL variables. An
// Action block with no actions is still written when action_block is set.
struct step {
    int type;
    int number;
    int x;
    int y;
    struct action {
        int output;
        std::string qualifier;
        generated_text condition;
    };
    std::vector<action> actions;
    bool action_block;
};

// pre and post hold step indexes that may lie beyond the last step. in_range drops those, and
// check_reading expects the reader's sets to match that filtered form. brackets chooses between
// "[...]" and "(...)" for both lists.
struct transition {
    int numero;
    int x;
    int y;
    std::vector<int> pre;
    std::vector<int> post;
    bool brackets;
    receptivity recept;
};

// Holds everything gt_text writes, plus the expression trees from which the expected meaning is
// computed. links is raw link-table text, or empty for no links.
struct chart_model {
    std::vector<std::pair<std::string, bool>> inputs; // name, event
    std::vector<std::pair<std::string, bool>> outputs;
    std::vector<step> steps;
    std::vector<transition> transitions;
    std::vector<generated_text> assertions;
    std::string links;
};

// Draws a chart_model from the fuzzer's bytes, so the same bytes always give the same chart. names
// must be rebuilt before any expression is drawn, because node chooses its leaves from it.
class generator {
public:
    explicit generator(FuzzedDataProvider& p) : p(p) {}

    // The draws happen in a fixed order: declarations, steps, the name pool, actions, transitions,
    // assertions, then links. Reordering them would map every stored input to a different chart.
    chart_model chart()
    {
        chart_model c;
        static const char* const input_pool[] = {"a", "b", "go", "X0", "stop_1"};
        const int n_inputs = p.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < n_inputs; ++i)
            c.inputs.emplace_back(pick(input_pool), p.ConsumeBool());
        const int n_outputs = p.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < n_outputs; ++i)
            c.outputs.emplace_back(i == 0 ? "o" : "lamp", p.ConsumeBool());
        const int n_steps = p.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < n_steps; ++i) {
            step s;
            const int kind = p.ConsumeIntegralInRange(0, 15);
            // kind 0 to 5 gives ETAPE_IS (6 chances in 16), 6 to 14 gives ETAPE_NS (9 in 16), and
            // only 15 draws another type between ETAPE_MS and ETAPE_SEIS.
            s.type = kind < 6 ? ETAPE_IS : kind < 15 ? ETAPE_NS : p.ConsumeIntegralInRange<int>(ETAPE_MS, ETAPE_SEIS);
            // Numbers range from 0 to 9, so two steps can share a number and therefore share
            // variable names.
            s.number = p.ConsumeIntegralInRange(0, 9);
            s.x = 10 * p.ConsumeIntegralInRange(0, 3);
            s.y = 10 * p.ConsumeIntegralInRange(0, 3);
            c.steps.push_back(std::move(s));
        }
        // The pool holds each input with its _pre_ form, even for event inputs, plus X, RE and FE
        // for each step number. It also holds zz and u.v, which never become variables, so some
        // leaves stay false in every valuation.
        names.clear();
        for (const auto& input : c.inputs) {
            names.push_back(input.first);
            names.push_back(input.first + "_pre_");
        }
        for (const step& s : c.steps)
            for (const char* prefix : {"X", "RE", "FE"})
                names.push_back(prefix + std::to_string(s.number));
        names.push_back("zz");
        names.push_back("u.v");

        for (step& s : c.steps) {
            // One step in four gets an Action block.
            s.action_block = p.ConsumeIntegralInRange(0, 3) == 0;
            if (!s.action_block)
                continue;
            const int n_actions = p.ConsumeIntegralInRange(0, 2);
            for (int k = 0; k < n_actions; ++k) {
                // "N" appears twice, so it is drawn half of the time. The output index is drawn
                // from 0 to 2, whatever the number of declared outputs.
                static const char* const qualifiers[] = {"N", "P", "S", "N"};
                step::action a;
                a.output = p.ConsumeIntegralInRange(0, 2);
                a.qualifier = pick(qualifiers);
                a.condition = expression(2);
                s.actions.push_back(std::move(a));
            }
        }
        const int n_transitions = p.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < n_transitions; ++i) {
            transition t;
            // Transition numbers run from 0 to 20 and may repeat.
            t.numero = p.ConsumeIntegralInRange(0, 20);
            t.x = 10 * p.ConsumeIntegralInRange(0, 3);
            t.y = 10 * p.ConsumeIntegralInRange(0, 3);
            for (std::vector<int>* list : {&t.pre, &t.post}) {
                const int n = p.ConsumeIntegralInRange(0, 3);
                for (int k = 0; k < n; ++k)
                    list->push_back(p.ConsumeIntegralInRange(0, n_steps + 1));
            }
            t.brackets = p.ConsumeBool();
            t.recept = make_receptivity();
            c.transitions.push_back(std::move(t));
        }
        const int n_assertions = p.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < n_assertions; ++i)
            c.assertions.push_back(expression(2));
        // One chart in eight gets a link table.
        if (p.ConsumeIntegralInRange(0, 7) == 0)
            c.links = links(n_steps, n_transitions);
        return c;
    }

private:
    // Picks uniformly by index over the whole array; N comes from the array's declared size.
    template <size_t N> std::string pick(const char* const (&pool)[N])
    {
        return pool[p.ConsumeIntegralInRange<size_t>(0, N - 1)];
    }

    receptivity make_receptivity()
    {
        receptivity r;
        // 0 gives CONSTANT_ONE and 1 gives EMPTY (1 in 16 each), 2 to 4 give GUARDED (3 in 16),
        // and the rest give PLAIN (11 in 16).
        const int kind = p.ConsumeIntegralInRange(0, 15);
        if (kind == 0) {
            r.kind = receptivity::CONSTANT_ONE;
            // Both texts are marked CONSTANT_ONE and leave every tree null, so meaning_of treats
            // them as always true.
            r.text = p.ConsumeBool() ? "=1" : "go=1 and";
        } else if (kind == 1) {
            r.kind = receptivity::EMPTY;
        } else if (kind < 5) {
            r.kind = receptivity::GUARDED;
            // Each part is left empty one time in four, with a null tree and empty text. For
            // example, parts "a" and "b" write "a : b", only "b" writes ": b", and neither writes
            // ":".
            r.first = p.ConsumeIntegralInRange(0, 3) == 0 ? generated_text() : expression(2);
            r.second = p.ConsumeIntegralInRange(0, 3) == 0 ? generated_text() : expression(2);
            r.text = r.first.text.empty() ? ":" : r.first.text + " :";
            if (!r.second.text.empty())
                r.text += " " + r.second.text;
        } else {
            r.first = expression(3);
            r.text = r.first.text;
        }
        return r;
    }

    // An expression text, written with the parser's various spellings and with
    // only the brackets the precedence requires, plus a few redundant ones.
    generated_text expression(int depth)
    {
        generated_text g;
        // One expression in eight starts with a priority prefix. The prefix goes into the text but
        // not into the tree, so it cannot change the expected meaning.
        static const char* const priorities[] = {"< 1 > ", "< 3 > ", "<other> ", "< default > ", "< 12 > "};
        if (p.ConsumeIntegralInRange(0, 7) == 0)
            g.text = pick(priorities);
        int level = 0;
        g.tree = node(depth);
        g.text += print(*g.tree, level);
        return g;
    }

    expr_ptr node(int depth)
    {
        // With depth above 0 the choice runs over 0 to 9: 0 is a constant, 1 to 3 a name, 4 a NOT
        // and 5 to 9 a binary node. At depth 0 only leaves can be drawn, so expression(2) yields
        // at most three levels of operators.
        const int choice = p.ConsumeIntegralInRange(0, depth > 0 ? 9 : 3);
        switch (choice) {
        case 0:
            // The constant is ZERO one time in six.
            return fuzz_ref::leaf(p.ConsumeIntegralInRange(0, 5) == 0 ? expr::ZERO : expr::ONE);
        case 1:
        case 2:
        case 3:
            // names is never empty here, because zz and u.v are always pushed.
            return fuzz_ref::leaf(expr::NAME, names[p.ConsumeIntegralInRange<size_t>(0, names.size() - 1)]);
        case 4:
            return fuzz_ref::unary(node(depth - 1));
        default: {
            // AND and OR are listed twice, so each is twice as likely as XOR or XNOR.
            static const expr::kind_t kinds[] = {expr::AND, expr::AND, expr::OR, expr::OR, expr::XOR, expr::XNOR};
            const expr::kind_t kind = kinds[p.ConsumeIntegralInRange(0, 5)];
            expr_ptr left = node(depth - 1);
            expr_ptr right = node(depth - 1);
            return fuzz_ref::binary(kind, std::move(left), std::move(right));
        }
        }
    }

    // AND binds tighter than OR, XOR and XNOR, which share a level. Leaves and NOT get the top
    // level, so they never need brackets.
    static int precedence(const expr& e)
    {
        switch (e.kind) {
        case expr::AND:
            return 2;
        case expr::OR:
        case expr::XOR:
        case expr::XNOR:
            return 1;
        default:
            return 3;
        }
    }

    std::string bracketed(const std::string& text)
    {
        return p.ConsumeBool() ? "( " + text + " )" : "[ " + text + " ]";
    }

    std::string print(const expr& e, int& level)
    {
        static const char* const ors[] = {"or", "OR", "+"};
        static const char* const ands[] = {"and", "AND", "&", "."};
        static const char* const nots[] = {"not", "NOT", "!", "~"};
        std::string text;
        switch (e.kind) {
        case expr::ZERO:
            text = "0";
            break;
        case expr::ONE:
            text = "1";
            break;
        case expr::NAME:
            text = e.name;
            break;
        case expr::NOT: {
            std::string operand = print(*e.left, level);
            // Only a binary operand is bracketed under NOT, so NOT over a AND b prints as "not ( a
            // and b )".
            if (precedence(*e.left) < 3)
                operand = bracketed(operand);
            text = pick(nots) + " " + operand;
            break;
        }
        default: {
            std::string left = print(*e.left, level);
            std::string right = print(*e.right, level);
            // A left operand is bracketed only when it binds looser, but a right operand also when
            // it binds equally. So OR(OR(a,b),c) prints "a or b or c" while OR(a,OR(b,c)) prints
            // "a or ( b or c )". This relies on the parser grouping equal levels from the left.
            if (precedence(*e.left) < precedence(e))
                left = bracketed(left);
            if (precedence(*e.right) <= precedence(e))
                right = bracketed(right);
            const std::string op = e.kind == expr::AND   ? pick(ands)
                                   : e.kind == expr::OR  ? pick(ors)
                                   : e.kind == expr::XOR ? (p.ConsumeBool() ? "xor" : "XOR")
                                                         : (p.ConsumeBool() ? "xnor" : "XNOR");
            text = left + " " + op + " " + right;
            break;
        }
        }
        // One subterm in ten gets a redundant bracket, round or square, which must not change its
        // meaning.
        if (p.ConsumeIntegralInRange(0, 9) == 0)
            text = bracketed(text);
        return text;
    }

    // Each link is a convergence or a divergence with 1 to 3 branches. A branch names a step or
    // transition index up to the count inclusive, followed by 2 to 4 points, written as twice that
    // many coordinates between 0 and 400.
    std::string links(int n_steps, int n_transitions)
    {
        std::ostringstream out;
        const int n_links = p.ConsumeIntegralInRange(1, 2);
        for (int l = 0; l < n_links; ++l) {
            out << "BeginLink: " << (p.ConsumeBool() ? "Conv:" : "Div:") << "\n";
            const int n_branches = p.ConsumeIntegralInRange(1, 3);
            for (int b = 0; b < n_branches; ++b) {
                const bool step_branch = p.ConsumeBool();
                out << (step_branch ? "IdentS: " : "IdentT: ")
                    << p.ConsumeIntegralInRange(0, step_branch ? n_steps : n_transitions) << " Line:";
                const int n_points = p.ConsumeIntegralInRange(2, 4);
                for (int k = 0; k < 2 * n_points; ++k)
                    out << " " << p.ConsumeIntegralInRange(0, 400);
                out << " EndLine:\n";
            }
            out << "EndLink:\n";
        }
        return out.str();
    }

    FuzzedDataProvider& p;
    std::vector<std::string> names;
};

// Sections always appear in the order Name, Input, Output, Step, Transition, Link, Assertion, each
// with its End keyword, even when empty.
std::string gt_text(const chart_model& c)
{
    std::ostringstream out;
    out << "Name: fuzz\nInput:\n";
    for (const auto& input : c.inputs)
        out << "\"" << input.first << "\": " << (input.second ? "event" : "bool") << "\n";
    out << "EndInput:\nOutput:\n";
    for (const auto& output : c.outputs)
        out << "\"" << output.first << "\": " << (output.second ? "event" : "bool") << "\n";
    out << "EndOutput:\nStep:\n";
    static const char* const keywords[] = {"IS:", "NS:", "MS:", "BMS:", "EMS:", "ES:", "EIS:", "SES:", "SEIS:"};
    for (const step& s : c.steps) {
        // Indexing by type minus ETAPE_IS assumes the constants run consecutively from ETAPE_IS to
        // ETAPE_SEIS in the keyword order.
        out << keywords[s.type - ETAPE_IS] << " " << s.number << " " << s.x << " " << s.y << "\n";
        if (!s.action_block)
            continue;
        out << "Action:\n";
        for (const step::action& a : s.actions)
            out << a.output << " \"" << a.qualifier << "\" : \"" << a.condition.text << "\"\n";
        out << "EndAction:\n";
    }
    out << "EndStep:\nTransition:\n";
    // Transitions, and later assertions, are joined by ",\n" with nothing before the first one.
    const char* separator = "";
    for (const transition& t : c.transitions) {
        out << separator << t.numero << " " << t.x << " " << t.y;
        for (const auto& list : {std::make_pair("FR:", &t.pre), std::make_pair("TO:", &t.post)}) {
            out << " " << list.first << " ";
            // The opening bracket is printed before the first index and commas after that. The
            // closing bracket only follows a non-empty list, so pre {1,2} with brackets writes
            // "FR: [1,2]" and an empty list writes just "FR: ".
            const char* inner = t.brackets ? "[" : "(";
            for (int s : *list.second) {
                out << inner << s;
                inner = ",";
            }
            if (!list.second->empty())
                out << (t.brackets ? "]" : ")");
        }
        out << " : \"" << t.recept.text << "\"";
        separator = ",\n";
    }
    out << "\nEndTransition:\nLink:\n" << c.links << "EndLinkTable:\nAssertion:\n";
    separator = "";
    for (const generated_text& a : c.assertions) {
        out << separator << "\"" << a.text << "\"";
        separator = ",\n";
    }
    out << "\nEndAssertion:\n";
    return out.str();
}

// ---------------------------------------------------------------- meaning

// The variables of the BDD form, in creation order, each name once.
std::vector<std::string> expected_variables(const chart_model& c)
{
    // Inputs come first, with a _pre_ variable only for bool inputs. Each step then adds RE, FE, X
    // and RTL, in that order. A repeated step number adds nothing the second time, and run
    // requires the form to report exactly this sequence.
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const auto& input : c.inputs) {
        add(input.first);
        if (!input.second)
            add(input.first + "_pre_");
    }
    for (const step& s : c.steps)
        for (const char* prefix : {"RE", "FE", "X", "RTL"})
            add(prefix + std::to_string(s.number));
    return names;
}

// A boolean function over named variables, evaluated on demand.
using valuation = std::map<std::string, bool>;
using function = std::function<bool(const valuation&)>;

// A null tree means constantly false. A name missing from the valuation reads as false. The lambda
// keeps the raw tree pointer, so the chart_model must outlive the function.
function meaning_of(const expr* tree)
{
    if (!tree)
        return [](const valuation&) { return false; };
    return [tree](const valuation& v) {
        return fuzz_ref::evaluate(*tree, [&](const std::string& name) {
            auto it = v.find(name);
            return it != v.end() && it->second;
        });
    };
}

// Appends, in first-seen order, each name of the tree that is a form variable and not already in
// out. Names such as zz or u.v are left out, so they stay false.
void names_of(const expr* tree, const std::vector<std::string>& variables, std::vector<std::string>& out)
{
    if (!tree)
        return;
    std::vector<std::string> all;
    fuzz_ref::collect_names(*tree, all);
    for (const std::string& name : all)
        if (std::find(variables.begin(), variables.end(), name) != variables.end() &&
            std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
}

// Calls visit on every valuation of names (the other variables false).
template <class Visit> void for_each_valuation(const std::vector<std::string>& names, Visit visit)
{
    // Gives 2^n valuations for n names, where bit i of point sets names[i]. For names {a, b},
    // point 2 sets a false and b true. The loop stops as soon as visit returns false.
    valuation v;
    for (unsigned point = 0; point < (1u << names.size()); ++point) {
        for (size_t i = 0; i < names.size(); ++i)
            v[names[i]] = (point >> i) & 1;
        if (!visit(v))
            return;
    }
}

// Stops at the first valuation that makes the tree true. A null tree has no names, gets one
// valuation and reads false, so an empty part counts as identically false.
bool identically_false(const expr* tree, const std::vector<std::string>& variables)
{
    std::vector<std::string> names;
    names_of(tree, variables, names);
    const function f = meaning_of(tree);
    bool all_false = true;
    for_each_valuation(names, [&](const valuation& v) {
        all_false = !f(v);
        return all_false;
    });
    return all_false;
}

// The function, together with the variables it reads, which bound the valuations the comparisons
// enumerate.
struct receptivity_meaning {
    function f;
    std::vector<std::string> names;
};

receptivity_meaning meaning_of(const receptivity& r, const std::vector<std::string>& variables)
{
    receptivity_meaning m;
    switch (r.kind) {
    case receptivity::CONSTANT_ONE:
        m.f = [](const valuation&) { return true; };
        break;
    case receptivity::EMPTY:
        m.f = [](const valuation&) { return false; };
        break;
    case receptivity::PLAIN:
        m.f = meaning_of(r.first.tree.get());
        names_of(r.first.tree.get(), variables, m.names);
        break;
    // Because an empty part has a null tree, a GUARDED receptivity written ":" means always true,
    // unlike the EMPTY kind, which means always false. For example, "0 : a" reduces to a.
    case receptivity::GUARDED: {
        // A part that is constantly false places no requirement.
        const function guard = identically_false(r.first.tree.get(), variables)
                                   ? function([](const valuation&) { return true; })
                                   : meaning_of(r.first.tree.get());
        const function condition = identically_false(r.second.tree.get(), variables)
                                       ? function([](const valuation&) { return true; })
                                       : meaning_of(r.second.tree.get());
        m.f = [guard, condition](const valuation& v) { return guard(v) && condition(v); };
        names_of(r.first.tree.get(), variables, m.names);
        names_of(r.second.tree.get(), variables, m.names);
        break;
    }
    }
    return m;
}

// Above 12 names, which would mean 4096 valuations per pass, comparisons are skipped or marked
// undecidable.
const size_t max_names = 12;

// Compares f of the BDD form with the expected function on every valuation of
// names, the other variables false and then true.
bool same_function(tpen_BDD_fichier& form, const bdd& f, const function& want, const std::vector<std::string>& names,
                   const std::vector<std::string>& variables)
{
    if (names.size() > max_names)
        return true;
    bddpp_manager* m = form.man();
    // values is indexed by the manager's own variable index, which may differ from the position in
    // variables.
    std::vector<int> values(variables.size());
    bool same = true;
    // Pass 0 sets the unlisted variables false and pass 1 sets them true. The BDD and the expected
    // function see the same full valuation, so the BDD must not depend on variables the expected
    // function ignores.
    for (int others = 0; others < 2 && same; ++others) {
        for_each_valuation(names, [&](const valuation& v) {
            valuation full;
            for (size_t i = 0; i < variables.size(); ++i) {
                auto it = v.find(variables[i]);
                const bool value = it != v.end() ? it->second : others == 1;
                full[variables[i]] = value;
                values[m->Index_var_by_name(variables[i])] = value;
            }
            same = m->Bdd_eval_for_literal(f, values.data()) == (want(full) ? 1 : 0);
            return same;
        });
    }
    return same;
}

// Keeps only indexes from 0 to n_steps - 1, each once, so {1, 1, 7} with 3 steps gives {1}.
std::set<int> in_range(const std::vector<int>& list, int n_steps)
{
    std::set<int> steps;
    for (int s : list)
        if (s >= 0 && s < n_steps)
            steps.insert(s);
    return steps;
}

// The parallelism verdict, from the generated chart alone.
std::string expected_parallelism(const chart_model& c, const std::vector<std::string>& variables, bool& decidable)
{
    // For each step, every pair of transitions that have it among their in-range pre steps is
    // tested, in index order. A pair is reported when some valuation makes both receptivities and
    // every assertion true. A pair sharing two pre steps is reported once for each of them.
    decidable = true;
    const int n_steps = static_cast<int>(c.steps.size());
    std::vector<receptivity_meaning> meanings;
    for (const transition& t : c.transitions)
        meanings.push_back(meaning_of(t.recept, variables));
    std::vector<function> assertions;
    std::vector<std::string> assertion_names;
    for (const generated_text& a : c.assertions) {
        assertions.push_back(meaning_of(a.tree.get()));
        names_of(a.tree.get(), variables, assertion_names);
    }
    std::string result;
    for (int s = 0; s < n_steps; ++s) {
        std::set<int> after;
        for (size_t t = 0; t < c.transitions.size(); ++t)
            if (in_range(c.transitions[t].pre, n_steps).count(s))
                after.insert(static_cast<int>(t));
        for (auto i = after.begin(); i != after.end(); ++i) {
            for (auto j = std::next(i); j != after.end(); ++j) {
                std::vector<std::string> names = meanings[*i].names;
                for (const std::vector<std::string>* more : {&meanings[*j].names, &assertion_names})
                    for (const std::string& n : *more)
                        if (std::find(names.begin(), names.end(), n) == names.end())
                            names.push_back(n);
                // When a pair needs too many names, the whole verdict is abandoned, and run then
                // skips the comparison.
                if (names.size() > max_names) {
                    decidable = false;
                    return "";
                }
                bool together = false;
                // Stops at the first valuation where both transitions can fire together.
                for_each_valuation(names, [&](const valuation& v) {
                    together = meanings[*i].f(v) && meanings[*j].f(v);
                    for (const function& a : assertions)
                        together = together && a(v);
                    return !together;
                });
                if (together)
                    result += "interpreted parallelism between t" + std::to_string(c.transitions[*i].numero) + " (" +
                              c.transitions[*i].recept.text + ") and t" + std::to_string(c.transitions[*j].numero) +
                              " (" + c.transitions[*j].recept.text + ") !\n";
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------- the run

void check_reading(const chart_model& c, const tpen_fichier& chart, const std::string& text)
{
    // Checks the counts first, then each step's type, decimal name, position and action count.
    // Then each transition's verbatim receptivity text, number, and pre and post sets, compared
    // after in_range filtering.
    const int n_steps = static_cast<int>(c.steps.size());
    if (chart.nbr_inputs() != static_cast<int>(c.inputs.size()) ||
        chart.nbr_outputs() != static_cast<int>(c.outputs.size()) || chart.nbr_etapes() != n_steps ||
        chart.nbr_transitions() != static_cast<int>(c.transitions.size()) ||
        chart.nbr_assertions() != static_cast<int>(c.assertions.size()))
        finding("counts of the chart read", text);
    for (int s = 0; s < n_steps; ++s) {
        const tpen_etape& e = chart.ma_table_etapes()[s];
        if (e.type != c.steps[s].type || e.nom != std::to_string(c.steps[s].number) || e.x != c.steps[s].x ||
            e.y != c.steps[s].y || e.actions.size() != c.steps[s].actions.size())
            finding("step read", text, std::to_string(s));
    }
    for (size_t t = 0; t < c.transitions.size(); ++t) {
        const tpen_transition& r = chart.ma_table_transitions()[t];
        const transition& g = c.transitions[t];
        if (r.receptivite != g.recept.text || r.numero != g.numero || r.etapes_pre != in_range(g.pre, n_steps) ||
            r.etapes_post != in_range(g.post, n_steps))
            finding("transition read", text, std::to_string(t));
    }
}

void run(const chart_model& c, int explain, int step_option, int simul_option)
{
    const std::string text = gt_text(c);
    gt_reading reading = read_gt_text(text, explain);
    // Every generated chart must be accepted by the reader; a refusal is itself a finding.
    if (reading.status != 0 || !reading.chart)
        finding("generated chart refused by the reader", text);
    tpen_fichier& chart = *reading.chart;
    check_reading(c, chart, text);

    // The stages of a run on the same text; a refusal by the checks ends
    // them, and one by the interpreted-parallelism check says its verdict.
    struct : chart_stages_observer {
        void checked(const tpen_fichier&) override {}
    } observer;
    chart_settings settings;
    settings.traces.explain = explain;
    settings.step = step_option;
    settings.simul = simul_option;
    std::istringstream in(text);
    std::ostringstream log;
    prepared_chart prepared;
    String verdict;
    try {
        // prepare_chart reads the same text again from scratch, with the options drawn for this
        // input.
        prepared = prepare_chart(in, "fuzz.gt", log, settings, bdd_policy(), observer);
    } catch (const kelm_error& refusal) {
        // Only a refusal shaped as head, message and tail is taken as the parallelism verdict,
        // whose middle part is kept. Any other refusal ends the checks quietly. Without a refusal
        // the verdict stays empty and must equal an empty expectation.
        static const String head = "ERROR: \n";
        static const String tail = "\n   --> break compilation processing ...";
        const String& message = refusal.message();
        if (message.compare(0, head.size(), head) != 0 || message.size() < head.size() + tail.size() ||
            message.compare(message.size() - tail.size(), tail.size(), tail) != 0)
            return;
        verdict = message.substr(head.size(), message.size() - head.size() - tail.size());
    }
    bool decidable = true;
    const std::vector<std::string> variables = expected_variables(c);
    const std::string expected = expected_parallelism(c, variables, decidable);
    if (decidable && verdict != expected)
        finding("interpreted parallelism", text, "\ngot:\n" + verdict + "expected:\n" + expected);
    // Without a BDD form there is nothing left to compare.
    if (!prepared.form)
        return;

    tpen_BDD_fichier& form = *prepared.form;
    // The count, and then each variable's position, must match expected_variables exactly.
    if (form.nombre_variables() != static_cast<int>(variables.size()))
        finding("number of variables", text);
    for (size_t i = 0; i < variables.size(); ++i)
        if (form.nom_variable(static_cast<int>(i)) != variables[i])
            finding("variable order", text, variables[i]);
    for (size_t t = 0; t < c.transitions.size(); ++t) {
        const receptivity_meaning want = meaning_of(c.transitions[t].recept, variables);
        const bdd f = form.bdd_receptivite_transition(static_cast<int>(t));
        if (!form.man()->Bdd_is_correct(f) || !same_function(form, f, want.f, want.names, variables))
            finding("receptivity", text, c.transitions[t].recept.text);
        // With the step option every transition is expected to be guarded; otherwise only the
        // GUARDED kind is.
        const bool guarded = step_option || c.transitions[t].recept.kind == receptivity::GUARDED;
        if (form.transition_gardee(static_cast<int>(t)) != guarded)
            finding("guard flag", text, std::to_string(t));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silence_standard_streams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte holds the options: bit 0 sets explain, bit 1 the step option and bit 2 the
    // simulation option, so 5 gives explain 1, step 0 and simul 1.
    FuzzedDataProvider provider(data, size);
    const int options = provider.ConsumeIntegral<uint8_t>();
    // The generator uses the remaining bytes. Once they run out, FuzzedDataProvider returns each
    // range's minimum and false, so a one-byte input gives an empty chart.
    chart_model c = generator(provider).chart();
    run(c, options & 1, (options >> 1) & 1, (options >> 2) & 1);
    return 0;
}
