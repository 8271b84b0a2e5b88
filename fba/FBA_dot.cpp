// Graphviz writer of the automaton. From a situation S (a full cube over the
// current state variables), the forcing functions restricted to S depend on
// the inputs only; splitting the input space on them, state variable after
// state variable, gives each next situation T with its condition. The
// emission functions restricted to S and to T (over the next-state
// variables) then split that condition by the impulse actions emitted.
#include "FBA_dot.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

using situation = std::set<int>;

// A DOT string: double quotes and backslashes escaped, "\n" kept as the line
// break of a label.
String quoted(const String& s)
{
    // For example the name a"b is written as "a\"b", and a line break inside a label becomes the
    // two characters backslash and n.
    String r = "\"";
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '\n') {
            r += "\\n";
            continue;
        }
        if (s[k] == '"' || s[k] == '\\')
            r += '\\';
        r += s[k];
    }
    return r + "\"";
}

// from and to index found; impulses lists the impulse actions emitted on the edge in increasing
// index, and cond is the input region under which it is taken.
struct edge {
    int from;
    int to;
    std::vector<int> impulses;
    bdd cond;
};

class dot_explorer {
public:
    // An action goes to impulses when its name is in impulse_actions and to continuous otherwise,
    // both lists in increasing index.
    dot_explorer(const FBA& fba, const std::list<String>& impulse_actions) : fba(fba), m(fba.get_manager())
    {
        n = fba.get_state_variables_number();
        for (int j = 0; j < fba.get_actions_number(); ++j) {
            const bool impulse = std::find(impulse_actions.begin(), impulse_actions.end(), fba.get_action(j)) !=
                                 impulse_actions.end();
            (impulse ? impulses : continuous).push_back(j);
        }
    }

    // Breadth-first: number appends new situations to found while the loop runs, so the loop
    // indexes found rather than iterating, and S is a copy because push_back may reallocate. The
    // initial situation is always number 0.
    void explore()
    {
        situation initial;
        for (int i = 0; i < n; ++i)
            if (fba.variable_initialy_true(i))
                initial.insert(i);
        number(initial);
        for (size_t k = 0; k < found.size(); ++k) {
            const situation S = found[k];
            const bdd now = cube(S, 0);
            f1.clear();
            f0.clear();
            for (int i = 0; i < n; ++i) {
                f1.push_back(m->Bdd_cube_reduce(fba.get_forcing_to_1(i), now));
                f0.push_back(m->Bdd_cube_reduce(fba.get_forcing_to_0(i), now));
            }
            // from and here must be set before the recursion, which reads them at its leaves.
            from = static_cast<int>(k);
            here = now;
            split_by_state(0, m->Bdd_one(), situation());
        }
    }

    // A continuous action appears in a node's label alone when its restricted emission is 1, with
    // if and its condition otherwise, and not at all when it is 0.
    void put(std::ostream& out, int level)
    {
        auto sop = [&](const bdd& f) { return m->Print_sop_to_String(" or ", " and ", "not ", "", f, level); };
        out << "digraph " << quoted(fba.get_name()) << " {" << std::endl;
        out << "  node [shape=box, fontname=\"DejaVu Sans Mono\"];" << std::endl;
        out << "  edge [fontname=\"DejaVu Sans Mono\"];" << std::endl;
        out << "  initial [shape=point];" << std::endl;
        out << "  initial -> s0;" << std::endl;
        for (size_t k = 0; k < found.size(); ++k) {
            String label = "{";
            for (int i : found[k])
                label += (label.size() > 1 ? "," : "") + fba.get_state_variable(i);
            label += "}";
            const bdd next = cube(found[k], n);
            for (int j : continuous) {
                const bdd when = m->Bdd_cube_reduce(fba.get_action_emission(j), next);
                if (m->Bdd_is_zero_tautologic(when))
                    continue;
                label += "\n" + fba.get_action(j);
                if (!m->Bdd_is_one_tautologic(when))
                    label += " if " + sop(when);
            }
            out << "  s" << k << " [label=" << quoted(label) << (k == 0 ? ", peripheries=2" : "") << "];"
                << std::endl;
        }
        for (const edge& e : edges) {
            // For example a and not b / go, stop: the condition, then the impulses after a slash.
            String label = sop(e.cond);
            for (size_t k = 0; k < e.impulses.size(); ++k)
                label += (k == 0 ? " / " : ", ") + fba.get_action(e.impulses[k]);
            out << "  s" << e.from << " -> s" << e.to << " [label=" << quoted(label) << "];" << std::endl;
        }
        out << "}" << std::endl;
        out.flush();
    }

private:
    // Linear search: the index of S when already found, else S appended with the next index.
    int number(const situation& S)
    {
        const auto known = std::find(found.begin(), found.end(), S);
        if (known != found.end())
            return static_cast<int>(known - found.begin());
        found.push_back(S);
        return static_cast<int>(found.size()) - 1;
    }

    // The full cube of S over the state variables offset .. offset + n - 1.
    bdd cube(const situation& S, int offset)
    {
        bdd c = m->Bdd_one();
        // Built from the last variable to the first, each literal ANDed onto the cube of the ones
        // after it.
        for (int i = n - 1; i >= 0; --i) {
            bdd literal = m->Bdd_var_by_index(offset + i);
            if (!S.count(i))
                literal = m->Bdd_not(literal);
            c = m->Bdd_and(literal, c);
        }
        return c;
    }

    // region holds the inputs under which variables 0 to i-1 take their values in T; variable i
    // rises where f1[i] holds and falls where f0[i] holds. With n = 1, f1[0] = a, f0[0] = not a:
    // region a leads to {0}, not a to {}.
    void split_by_state(int i, const bdd& region, const situation& T)
    {
        if (m->Bdd_is_zero_tautologic(region))
            return;
        if (i == n) {
            // T is complete: each impulse's emission is restricted to the current then the next
            // situation, and to is set before split_by_impulse reads it.
            const bdd next = cube(T, n);
            emissions.clear();
            for (int j : impulses) {
                const bdd now = m->Bdd_cube_reduce(fba.get_action_emission(j), here);
                emissions.push_back(m->Bdd_cube_reduce(now, next));
            }
            to = number(T);
            split_by_impulse(0, region, {});
            return;
        }
        situation with = T;
        with.insert(i);
        const bdd up = m->Bdd_and(region, f1[i]);
        split_by_state(i + 1, up, with);
        const bdd down = m->Bdd_and(region, f0[i]);
        split_by_state(i + 1, down, T);
    }

    // Each impulse splits region into emitted and not emitted; each nonempty leaf becomes one
    // edge, so a pair of situations has at most 2 to the power of the number of impulses edges.
    void split_by_impulse(size_t k, const bdd& region, const std::vector<int>& emitted)
    {
        if (m->Bdd_is_zero_tautologic(region))
            return;
        if (k == impulses.size()) {
            edges.push_back({from, to, emitted, region});
            return;
        }
        std::vector<int> with = emitted;
        with.push_back(impulses[k]);
        const bdd yes = m->Bdd_and(region, emissions[k]);
        split_by_impulse(k + 1, yes, with);
        const bdd absent = m->Bdd_not(emissions[k]);
        const bdd no = m->Bdd_and(region, absent);
        split_by_impulse(k + 1, no, emitted);
    }

    const FBA& fba;
    bddpp_manager* m;
    int n;
    std::vector<int> impulses;
    std::vector<int> continuous;
    std::vector<situation> found;
    std::vector<edge> edges;
    // The situation being explored and its restricted forcing functions.
    int from = 0;
    int to = 0;
    bdd here;
    std::vector<bdd> f1;
    std::vector<bdd> f0;
    std::vector<bdd> emissions;
};

} // namespace

void DOT_put(const FBA& fba, std::ostream& out, int level, const std::list<String>& impulse_actions)
{
    dot_explorer explorer(fba, impulse_actions);
    // put prints only what explore has found, so explore must run first.
    explorer.explore();
    explorer.put(out, level);
}
