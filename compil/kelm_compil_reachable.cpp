// The reachable-situation compilation: breadth-first exploration of the
// situations with the stability search, and the mapping of the chart's
// vocabulary (inputs, steps, outputs, conditions) into the automaton's.
#include "kelm_compil_reachable.h"

#include "search/algebra_fast.h"
#include "search/search_cases.h"
#include "search/search_groups.h"
#include "search/search_partition.h"
#include "search/sets.h"

#include "kelm_error.h"
#include "kelm_reporter.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <iterator>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>

using std::endl;

namespace {

// A condition that the automaton cannot express (it reads an input_pre_
// variable, a step event or a step timer) stops the run: dropping it would
// lose the action, and the engine refuses an empty handle anyway.
[[noreturn]] void untranslatable(const String& what)
{
    throw kelm_error("ERROR: " + what +
                     " reads a variable unknown to the automaton (input_pre_, RE, FE or RTL) ...\n\n" +
                     "  --> break compilation processing ...\n");
}

bool is_empty(const bdd& f)
{
    return !f.manager_ref() || !f.node();
}

String condition_text(const tpen_BDD_fichier& chart, int s, int k)
{
    const std::list<tpen_action>& actions = chart.chart().ma_table_etapes()[s].actions;
    return std::next(actions.begin(), k)->condition;
}

// "{1 2 } ": the form of the situations list.
void write_situation(std::ostream& out, const std::set<int>& situation)
{
    out << "{";
    for (int s : situation)
        out << s << " ";
    out << "} " << endl;
}

} // namespace

// The translation of f, variable by variable by name, each sub-function
// once: translating it again would only find the nodes made the first time,
// as long as no collection runs meanwhile. Failures are not remembered, so
// that each path still reports its variable.
static bdd translation_memo(bddpp_manager* from, const bdd& f, bddpp_manager* to,
                            std::unordered_map<uint64_t, bdd>& done)
{
    if (is_empty(f))
        return bdd();
    if (from->Bdd_is_zero_tautologic(f))
        return to->Bdd_zero();
    if (from->Bdd_is_one_tautologic(f))
        return to->Bdd_one();
    const uint64_t key = static_cast<uint64_t>(f.global_id()) << 1 | (f.link_type() == -1 ? 1u : 0u);
    auto known = done.find(key);
    if (known != done.end())
        return known->second;
    const String name = from->Name_var_by_bdd(f);
    if (to->Id_var_by_name(name) < 0) {
        report_diagnostic("variable " + name + "not found in new space");
        return bdd();
    }
    const bdd g = to->Bdd_var_by_name(name);
    const bdd H = from->Bdd_then(f);
    const bdd L = from->Bdd_else(f);
    // (g and H') or (not g and L'), in this order: node numbering is output.
    const bdd then_part = translation_memo(from, H, to, done);
    if (is_empty(then_part))
        return bdd();
    const bdd high = to->Bdd_and(g, then_part);
    const bdd not_g = to->Bdd_not(g);
    const bdd else_part = translation_memo(from, L, to, done);
    if (is_empty(else_part))
        return bdd();
    const bdd low = to->Bdd_and(not_g, else_part);
    const bdd r = to->Bdd_or(high, low);
    done.emplace(key, r);
    return r;
}

bdd bdd_translation_by_String(bddpp_manager* from, const bdd& f, bddpp_manager* to)
{
    std::unordered_map<uint64_t, bdd> done;
    return translation_memo(from, f, to, done);
}

namespace {

// The conditions of evolutions translated into the automaton, with the
// messages of normalise_transition_FBA. The translated sub-functions are
// remembered until forget(): the caller forgets them before a collection
// whenever the automaton's node numbers are observed, since the literal
// translation would create again the nodes that a collection frees.
class evolution_translation {
public:
    evolution_translation(tpen_BDD_fichier& chart, const FBA& fba, const std::vector<int>& output_to_action)
        : chart(chart), fba(fba), output_to_action(output_to_action)
    {
    }

    // One condition per action of the automaton from one per output of the
    // chart, and the evolution's condition; the run stops on a condition
    // that the automaton cannot express.
    void translate(const String& from, const bdd* per_output, const bdd& e_cond, std::vector<bdd>& actions,
                   bdd& cond)
    {
        translate_actions(per_output, actions);
        for (int j = 0; j < fba.get_actions_number(); ++j)
            if (is_empty(actions[j]))
                untranslatable("the condition of the impulse output \"" + fba.get_action(j) + "\"");
        cond = translation_memo(chart.man(), e_cond, fba.get_manager(), done);
        if (is_empty(cond))
            untranslatable("the condition of an evolution from " + from);
    }

    // correspondance_FBA_actions: empty handles where nothing translates.
    void translate_actions(const bdd* per_output, std::vector<bdd>& actions)
    {
        actions.assign(fba.get_actions_number(), bdd());
        for (int o = 0; o < chart.chart().nbr_outputs(); ++o) {
            const int j = o < static_cast<int>(output_to_action.size()) ? output_to_action[o] : -1;
            if (j < 0 || j >= fba.get_actions_number()) {
                report_diagnostic("In correspondance_FBA_actions(): internal error ");
                continue;
            }
            actions[j] = translation_memo(chart.man(), per_output[o], fba.get_manager(), done);
        }
    }

    // A condition on the chart's inputs, every one known to the automaton.
    bdd condition(const bdd& c) { return translation_memo(chart.man(), c, fba.get_manager(), done); }

    void forget() { done.clear(); }

private:
    tpen_BDD_fichier& chart;
    const FBA& fba;
    const std::vector<int>& output_to_action;
    std::unordered_map<uint64_t, bdd> done;
};

} // namespace

String chaine_ens_num_grafcet_trans(const tpen_BDD_fichier& chart, const std::set<int>& T)
{
    String text = "{";
    const char* separator = "t";
    for (int t : T) {
        text += separator + std::to_string(chart.chart().num_grafcet_transition(t));
        separator = ",t";
    }
    return text + "}";
}

std::unique_ptr<FBA> normalise_FBA(tpen_BDD_fichier& chart, const std::set<int>& initial,
                                   std::vector<int>& output_to_action)
{
    std::list<FSM_input> inputs;
    for (int v : chart.ens_conditions_externes())
        inputs.emplace_back(boolean, chart.nom_variable(v));
    for (int v : chart.ens_evenements_externes())
        inputs.emplace_back(pure, chart.nom_variable(v));

    std::list<String> steps;
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        steps.push_back(chart.chart().nom_etape(s));

    // Outputs of one name share one action, placed where the name first occurs.
    std::vector<String> names;
    output_to_action.assign(chart.chart().nbr_outputs(), -1);
    for (int o = 0; o < chart.chart().nbr_outputs(); ++o) {
        const String name = chart.chart().nom_output(o);
        auto found = std::find(names.begin(), names.end(), name);
        output_to_action[o] = static_cast<int>(found - names.begin());
        if (found == names.end())
            names.push_back(name);
    }
    const std::list<String> actions(names.begin(), names.end());

    auto fba =
        std::make_unique<FBA>(chart.chart().mon_nom_module(), initial, inputs, actions, steps, chart.man()->Policy());

    // Where node numbers are not observed, each action's emissions are joined
    // at the end, by halves.
    const bool by_halves = fba->get_manager()->Policy().free_nodes();
    std::map<int, std::vector<std::pair<int, bdd>>> emitting;
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
        for (int k = 0; k < chart.chart().nbr_actions(s); ++k) {
            const int o = chart.chart().ident_output(s, k);
            if (chart.chart().type_output(o) != "bool")
                continue;
            const bdd cond = bdd_translation_by_String(chart.man(), chart.bdd_cond_action(s, k), fba->get_manager());
            if (is_empty(cond))
                untranslatable("the condition \"" + condition_text(chart, s, k) + "\" of the action on \"" +
                               chart.chart().nom_output(o) + "\" in step \"" + chart.chart().nom_etape(s) + "\"");
            if (by_halves)
                emitting[output_to_action[o]].emplace_back(s, cond);
            else
                fba->add_post_evolution(s, output_to_action[o], cond);
        }
    }
    for (const auto& e : emitting)
        fba->add_post_evolutions(e.first, e.second);
    return fba;
}

std::vector<bdd> correspondance_FBA_actions(const FBA& fba, tpen_BDD_fichier& chart,
                                            const std::vector<int>& output_to_action, const bdd* per_output)
{
    std::vector<bdd> actions;
    evolution_translation(chart, fba, output_to_action).translate_actions(per_output, actions);
    return actions;
}

FBA_transition normalise_transition_FBA(const FBA& fba, const trans_instantanee& e,
                                        const std::vector<int>& output_to_action)
{
    evolution_translation translation(*e.chart, fba, output_to_action);
    std::vector<bdd> actions;
    bdd cond;
    translation.translate(ensemble2S(e.initial), e.actions.data(), e.cond, actions, cond);
    return FBA_transition(&fba, e.initial, e.final, actions.data(), cond);
}

namespace {

// "t3" for one transition, "{t3,t4}" for several.
String transitions_text(const tpen_BDD_fichier& chart, const std::set<int>& T)
{
    if (T.size() == 1)
        return "t" + std::to_string(chart.chart().num_grafcet_transition(*T.begin()));
    return chaine_ens_num_grafcet_trans(chart, T);
}

// "inputs a=0 b=1": the inputs along one path of cond to 1, the others being
// free; "any inputs" when cond reads none.
String inputs_text(const tpen_BDD_fichier& chart, const bdd& cond)
{
    bddpp_manager* m = chart.man();
    String text;
    bdd f = cond;
    while (!is_empty(f) && !m->Bdd_is_one_tautologic(f) && !m->Bdd_is_zero_tautologic(f)) {
        const bdd high = m->Bdd_then(f);
        const bool value = !m->Bdd_is_zero_tautologic(high);
        text += " " + m->Name_var_by_bdd(f) + (value ? "=1" : "=0");
        f = value ? high : m->Bdd_else(f);
    }
    return text.empty() ? String("any inputs") : "inputs" + text;
}

// One line that locates the failure of the search from Z in words the user
// checks on the chart: the situation, inputs the assertions allow under which
// it happens, and the transitions fired level after level up to the fault.
String where_line(tpen_BDD_fichier& chart, const std::set<int>& Z)
{
    const tpe_lieu_echec lieu = PFI_localise_echec(chart, Z);
    if (lieu.resultat == PFI_STABLE)
        return "";
    String situation = "{";
    const char* separator = "X";
    for (int s : Z) {
        situation += separator + chart.chart().nom_etape(s);
        separator = ",X";
    }
    String text = "  where: situation " + situation + "}, " + inputs_text(chart, lieu.cond) + ": ";
    std::vector<std::set<int>> fired = lieu.niveaux;
    if (lieu.resultat == PFI_CYCLE && !fired.empty()) {
        // The last level fires the culprits again, maybe with others.
        const std::set<int> others = difference(fired.back(), lieu.culprits);
        fired.pop_back();
        for (const std::set<int>& level : fired)
            text += transitions_text(chart, level) + ", then ";
        if (!others.empty())
            text += transitions_text(chart, others) + " with ";
        return text + transitions_text(chart, lieu.culprits) + " again";
    }
    for (const std::set<int>& level : fired)
        text += transitions_text(chart, level) + ", then ";
    return text + transitions_text(chart, lieu.culprits) +
           (lieu.culprits.size() == 1 ? " stays undecided" : " stay undecided");
}

// The two failures of a search from Z: written to the log with the line that
// locates them, then the run ends; the line follows the message on standard
// error.
[[noreturn]] void stop_on_failure(tpen_BDD_fichier& chart, std::ostream& log, const std::set<int>& Z, int r,
                     const std::set<int>& culprits)
{
    String message;
    if (r == PFI_CYCLE) {
        log << "CYCLE linked to : " << endl << ensemble2S(culprits) << endl;
        affiche_ens_num_grafcet_trans(log, chart, culprits);
        log << endl;
        message = "INSTABILITY CYCLE including the transitions set: " + chaine_ens_num_grafcet_trans(chart, culprits) +
                  "\n\n  --> break compilation processing ...\n";
    } else {
        log << "UNDETERMINISM OR CAUSALITY VIOLATION !" << endl << "about : " << ensemble2S(culprits) << endl;
        affiche_ens_num_grafcet_trans(log, chart, culprits);
        log << endl;
        message = "UNDETERMINISM OR CAUSALITY VIOLATION ! about the transitions set:" +
                  chaine_ens_num_grafcet_trans(chart, culprits) + "\n\n  --> break compilation processing ...\n";
    }
    const String where = where_line(chart, Z);
    if (!where.empty())
        log << where << endl;
    throw kelm_error(message, kelm_error::channel::message_box, 1, where.empty() ? String() : where + "\n");
}

void write_progress(std::ostream& log, const trace_options& traces, int states, size_t remaining)
{
    if (traces.show)
        std::cout << "FINDING STATES: " << states << "  REMAIN STATES: " << remaining << "   \r" << std::flush;
    if (traces.explain)
        log << "FINDING STATES: " << states << "  REMAIN STATES: " << remaining << endl;
}

void write_lists(std::ostream& log, const std::vector<std::set<int>>& found,
                 const std::list<trans_instantanee>& all_evolutions)
{
    log << endl << "SITUATIONS LIST:";
    for (const std::set<int>& situation : found)
        write_situation(log, situation);
    log << endl << endl << "TRANSITIONS LIST: " << endl;
    for (const trans_instantanee& e : all_evolutions)
        log << e;
}

void write_end(const trace_options& traces, int states, size_t remaining)
{
    if (traces.show)
        std::cout << "FINDING SITUATIONS: " << states << "  REMAIN SITUATIONS: " << remaining << "   \r"
                  << std::flush << endl;
}

// How the evolutions found are folded into the automaton. immediate_folding
// folds each one at once and collects the automaton's manager after each
// situation, as the literal compilation does: node numbers are those of the
// literal algorithms. deferred_folding, for an automaton whose node numbers
// are not observed, folds all evolutions at the end, translates each
// sub-function once for the whole exploration and collects only when the
// nodes have doubled.
class immediate_folding {
public:
    immediate_folding(tpen_BDD_fichier& chart, FBA& fba, const std::vector<int>& output_to_action)
        : fba(fba), translation(chart, fba, output_to_action)
    {
    }

    // The translated conditions are not kept: a collection must free what a
    // literal compilation would free.
    template <class S> void evolution(const S& Z, const evolution_trouvee<S>& e)
    {
        std::vector<bdd> actions;
        bdd cond;
        translation.translate(ensemble2S(Z), e.actions.data(), e.cond, actions, cond);
        fba.add_evolution(FBA_transition(&fba, en_ensemble(Z), en_ensemble(e.final), actions.data(), cond));
    }
    void end_of_situation()
    {
        translation.forget();
        fba.bdd_garbage_collector();
    }
    void end() {}

private:
    FBA& fba;
    evolution_translation translation;
};

class deferred_folding {
public:
    deferred_folding(tpen_BDD_fichier& chart, FBA& fba, const std::vector<int>& output_to_action, bool fold)
        : fba(fba), translation(chart, fba, output_to_action), fold(fold), collect_at(next_collection())
    {
    }

    // Without folding, each evolution is still translated: a condition that
    // the automaton cannot express stops the run all the same.
    void evolution(const bit_set& Z, const evolution_rapide& e)
    {
        translation.translate(ensemble2S(Z), e.actions.data(), e.cond, actions, cond);
        if (fold)
            fba.defer_evolution(Z, e.final, actions.data(), cond);
    }
    // The situation Z folded from the reactions of its groups; false where
    // its evolutions are to be given one by one. The groups' conditions read
    // inputs only, which the automaton knows.
    template <class G> bool situation(const bit_set& Z, const std::vector<G*>& groups)
    {
        if (!fold)
            return true;
        bddpp_manager* m = fba.get_manager();
        FBA::folded_situation& f = folded;
        f.weight = m->Bdd_one();
        f.changes.clear();
        f.emissions.clear();
        for (G* g : groups) {
            if (!g->folded) {
                g->folded = true;
                std::vector<bdd> conds;
                for (const bdd& c : g->conds)
                    conds.push_back(translation.condition(c));
                fba.fold_changes(g->changed, g->finals, conds, g->changes);
            }
            f.changes.insert(f.changes.end(), g->changes.begin(), g->changes.end());
        }
        return fba.defer_folded_situation(Z, f);
    }
    void end_of_situation()
    {
        if (!fold)
            translation.forget();
        if (fba.get_manager()->Map_size() > collect_at) {
            fba.bdd_garbage_collector();
            collect_at = next_collection();
        }
    }
    void end()
    {
        if (fold)
            fba.fold_evolutions();
        else
            fba.drop_deferred_evolutions();
        fba.bdd_garbage_collector();
    }

private:
    long next_collection() const { return 2 * fba.get_manager()->Map_size() + (1 << 16); }

    FBA& fba;
    evolution_translation translation;
    const bool fold;
    std::vector<bdd> actions;
    bdd cond;
    FBA::folded_situation folded;
    long collect_at;
};

// Situations met, for the test of a new one.
struct situation_hash {
    size_t operator()(const bit_set& s) const { return s.hash(); }
    size_t operator()(const std::set<int>& s) const
    {
        size_t h = s.size();
        for (int e : s)
            h = h * 1000003u ^ static_cast<size_t>(e);
        return h;
    }
};

// How each situation is searched. by_cases runs the search with its trace.
struct by_cases {
    bool explain;
    template <class A>
    int operator()(A& a, const typename A::etapes& Z, const typename A::evenements& none,
                   std::vector<evolution_trouvee<typename A::etapes>>& evolutions, std::set<int>& culprits,
                   std::ostream& log)
    {
        return recherche_stabilite(a, Z, none, none, evolutions, &culprits, explain, log);
    }
    bool reordered() const { return false; }
    static constexpr bool in_groups = false;
};

// by_partition, where nothing of the search is printed, searches by cases
// until a reaction splits into more cases than a few per transition, then
// by partition of the inputs (search/search_partition.h): the same functions,
// fewer evolutions, in another order. When the partition gives up, the
// search by cases runs for the situation. The situations are then explored
// in another order: a failure met afterwards may not be the one that the
// exploration by cases would meet first, and the caller explores again.
class by_partition {
public:
    explicit by_partition(tpe_tables_pfi& tables)
        : tables(tables), limit(2 * static_cast<size_t>(tables.nb_transitions) + 8)
    {
    }

    int operator()(algebre_rapide& a, const bit_set& Z, const fronts& none, std::vector<evolution_rapide>& evolutions,
                   std::set<int>& culprits, std::ostream& log)
    {
        const int r = recherche_stabilite(a, Z, none, none, evolutions, &culprits, false, log, nullptr, limit);
        if (r != PFI_ABANDON)
            return r;
        // Alternatives that can fire together (under -noipcheck) stay with
        // the cases, which tell which one fires from the order they are met.
        if (exclusive < 0)
            exclusive = tables.chart.check_interpreted_parallelism().empty() ? 1 : 0;
        if (exclusive && recherche_partition(tables, Z, evolutions)) {
            used = true;
            return PFI_STABLE;
        }
        return recherche_stabilite(a, Z, none, none, evolutions, &culprits, false, log);
    }
    bool reordered() const { return used; }

private:
    tpe_tables_pfi& tables;
    size_t limit;
    bool used = false;
    int exclusive = -1;
};

// by_groups, where the active steps of a situation fall into groups whose
// reactions cannot meet (search/search_groups.h), searches each group's steps
// alone, once for every situation where the group has the same steps: the
// evolutions of the situation are the products of one evolution of each
// group (the final situations joined, the conditions conjoined, those that
// are 0 left out), and each group's evolutions cover every input. The
// exploration takes the products' final situations, the folding the
// groups' own sums. A chart with impulse outputs or with inputs unknown to
// the automaton, a situation of one group, or one where a group's reaction
// is not stable, goes to by_partition whole. As with the partition, the
// situations are explored in another order.
class by_groups {
public:
    static constexpr bool in_groups = true;

    struct reaction {
        bool stable = false;
        std::vector<bit_set> finals;
        std::vector<bdd> conds;
        // The variables the conditions read, and the steps some evolution
        // changes.
        bit_set read;
        bit_set changed;
        // In the automaton: per step changed, the inputs under which it is 0
        // and 1 next; set by the folding at the first use.
        bool folded = false;
        std::vector<FBA::folded_situation::change> changes;
    };

    by_groups(tpe_tables_pfi& tables, const FBA& fba) : tables(tables), whole(tables), groups(tables)
    {
        usable = groups.applicable();
        for (int s = 0; usable && s < tables.nb_etapes; ++s)
            usable = tables.impulsions[s].empty();
        bddpp_manager* m = tables.chart.man();
        for (int t = 0; usable && t < tables.nb_transitions; ++t)
            for (long v : m->set_of_index_depend_on(tables.chart.bdd_receptivite_transition(t)))
                if (fba.get_manager()->Id_var_by_name(m->Name_var_by_bdd(m->Bdd_var_by_index(v))) < 0)
                    usable = false;
    }

    int operator()(algebre_rapide& a, const bit_set& Z, const fronts& none, std::vector<evolution_rapide>& evolutions,
                   std::set<int>& culprits, std::ostream& log)
    {
        return whole(a, Z, none, evolutions, culprits, log);
    }
    bool reordered() const { return used || whole.reordered(); }

    // The reactions of Z's groups, or null where Z is searched whole.
    const std::vector<reaction*>* product(algebre_rapide& a, const bit_set& Z, const fronts& none, std::ostream& log)
    {
        if (!usable)
            return nullptr;
        const std::vector<bit_set> parts = groups.groupes(Z);
        if (parts.size() < 2)
            return nullptr;
        // Alternatives that can fire together (under -noipcheck) stay with
        // the cases, which tell which one fires from the order they are met.
        if (exclusive < 0)
            exclusive = tables.chart.check_interpreted_parallelism().empty() ? 1 : 0;
        if (!exclusive)
            return nullptr;
        current.clear();
        for (const bit_set& part : parts) {
            auto found = known.find(part);
            if (found == known.end())
                found = known.emplace(part, search(a, part, none, log)).first;
            if (!found->second.stable)
                return nullptr;
            current.push_back(&found->second);
        }
        used = true;
        return &current;
    }

    // f(final situation) for every product of the groups' evolutions whose
    // condition is not 0.
    template <class F> void for_each_product(const std::vector<reaction*>& parts, F f)
    {
        bool disjoint = true;
        bit_set read(tables.nb_variables);
        for (const reaction* g : parts) {
            disjoint = disjoint && !read.rencontre(g->read);
            read |= g->read;
        }
        bit_set final_steps(tables.nb_etapes);
        bddpp_manager* m = tables.chart.man();
        product_of(parts, 0, final_steps, disjoint ? bdd() : m->Bdd_one(), f);
    }

private:
    reaction search(algebre_rapide& a, const bit_set& part, const fronts& none, std::ostream& log)
    {
        reaction r;
        std::vector<evolution_rapide> evolutions;
        std::set<int> culprits;
        if (whole(a, part, none, evolutions, culprits, log) != PFI_STABLE)
            return r;
        bddpp_manager* m = tables.chart.man();
        bdd weight = m->Bdd_zero();
        r.read = bit_set(tables.nb_variables);
        r.changed = bit_set(tables.nb_etapes);
        // One entry per final situation: the search splits on inputs that
        // other groups' transitions read, its cases are merged back here.
        for (const evolution_rapide& e : evolutions) {
            weight = m->Bdd_or(weight, e.cond);
            r.changed |= e.final ^ part;
            const auto same = std::find(r.finals.begin(), r.finals.end(), e.final) - r.finals.begin();
            if (same == static_cast<long>(r.finals.size())) {
                r.finals.push_back(e.final);
                r.conds.push_back(e.cond);
            } else {
                r.conds[same] = m->Bdd_or(r.conds[same], e.cond);
            }
        }
        for (const bdd& c : r.conds)
            for (long v : m->set_of_index_depend_on(c))
                r.read.set(static_cast<int>(v));
        r.stable = m->Bdd_is_one_tautologic(weight);
        return r;
    }

    // cond: the conjunction of the conditions chosen so far, or an empty
    // handle where the groups read disjoint variables.
    template <class F>
    void product_of(const std::vector<reaction*>& parts, size_t g, bit_set& final_steps, const bdd& cond, F& f)
    {
        if (g == parts.size()) {
            f(static_cast<const bit_set&>(final_steps));
            return;
        }
        bddpp_manager* m = tables.chart.man();
        const reaction& r = *parts[g];
        for (size_t e = 0; e < r.finals.size(); ++e) {
            bdd c = cond;
            if (c.node()) {
                c = m->Bdd_and(cond, r.conds[e]);
                if (m->Bdd_is_zero_tautologic(c))
                    continue;
            }
            bit_set next = final_steps;
            next |= r.finals[e];
            product_of(parts, g + 1, next, c, f);
        }
    }

    tpe_tables_pfi& tables;
    by_partition whole;
    groupes_independants groups;
    bool usable = false;
    bool used = false;
    int exclusive = -1;
    std::unordered_map<bit_set, reaction, bit_set_hash> known;
    std::vector<reaction*> current;
};

// A failure met once the order of the exploration has changed.
struct explore_again {};

// The breadth-first exploration of the situations from the initial one, on
// the algebra of the search, searching and folding with the given policies.
template <class A, class Folding, class Search>
void explore(A& a, std::ostream& log, const trace_options& traces, const std::set<int>& initial_set, Folding& folding,
             Search& search, std::vector<std::set<int>>* situations)
{
    using etapes = typename A::etapes;
    tpen_BDD_fichier& chart = a.chart();
    const etapes initial = a.de_ensemble(initial_set);
    std::vector<etapes> found = {initial};
    std::unordered_set<etapes, situation_hash> known = {initial};
    std::deque<etapes> worklist = {initial};
    int states = 1;
    std::list<trans_instantanee> all_evolutions;
    const typename A::evenements none = a.evenements_vides();
    std::vector<evolution_trouvee<etapes>> evolutions;

    while (!worklist.empty()) {
        write_progress(log, traces, states, worklist.size());
        const etapes Z = worklist.front();
        worklist.pop_front();
        if (traces.explain)
            log << "SITUATION DE DEPART: " << ensemble2S(Z) << endl << endl;

        if constexpr (Search::in_groups) {
            if (const auto* parts = search.product(a, Z, none, log)) {
                search.for_each_product(*parts, [&](const etapes& F) {
                    if (known.insert(F).second) {
                        worklist.push_back(F);
                        found.push_back(F);
                        ++states;
                    }
                });
                if (folding.situation(Z, *parts)) {
                    folding.end_of_situation();
                    continue;
                }
            }
        }

        std::set<int> culprits;
        const int r = search(a, Z, none, evolutions, culprits, log);
        if (r != PFI_STABLE) {
            if (search.reordered())
                throw explore_again();
            stop_on_failure(chart, log, en_ensemble(Z), r, culprits);
        }

        if (traces.explain)
            log << "==> SITUATIONS GOAL: " << endl;
        for (const evolution_trouvee<etapes>& e : evolutions) {
            if (traces.explain)
                all_evolutions.push_back(
                    trans_instantanee(en_ensemble(Z), en_ensemble(e.final), e.actions.data(), e.cond, &chart));
            const etapes& F = e.final;
            if (known.count(F)) {
                if (traces.explain)
                    log << "  ==> SITUATION ALREADY FOUND: " << ensemble2S(F) << endl;
            } else {
                if (traces.explain)
                    log << "  ==> NEW SITUATION: " << ensemble2S(F) << endl;
                worklist.push_back(F);
                found.push_back(F);
                known.insert(F);
                ++states;
            }
            folding.evolution(Z, e);
        }
        folding.end_of_situation();
    }
    folding.end();

    if (situations) {
        situations->clear();
        for (const etapes& situation : found)
            situations->push_back(en_ensemble(situation));
    }
    if (traces.explain) {
        std::vector<std::set<int>> found_sets;
        for (const etapes& situation : found)
            found_sets.push_back(en_ensemble(situation));
        write_lists(log, found_sets, all_evolutions);
    }
    write_end(traces, states, worklist.size());
}

} // namespace

std::unique_ptr<FBA> genere_FBA_symbolique(tpen_BDD_fichier& chart, std::ostream& log, bool functions_read,
                                           const trace_options& traces, std::vector<std::set<int>>* situations)
{
    std::vector<int> output_to_action;
    log << endl << "EFFECTIVE COMPILATION" << endl << endl;
    if (traces.show)
        std::cout << "COMPILATION BY REACHABLE SITUATIONS" << endl;

    std::set<int> initial;
    lis_Xtheta(chart, initial);
    std::unique_ptr<FBA> fba = normalise_FBA(chart, initial, output_to_action);

    if (chart.man()->Policy().fast()) {
        tpe_tables_pfi tables(chart);
        if (tables.utilisables()) {
            algebre_rapide a(tables);
            by_cases cases{traces.explain};
            if (fba->get_manager()->Policy().free_nodes()) {
                // The partition changes the order in which the situations are
                // found, which the trace and the progress lines of -show print:
                // both keep the search by cases.
                const bool partition = !traces.explain && !traces.show &&
                                       chart.man()->Bdd_is_one_tautologic(chart.bdd_assertion_generale());
                if (partition) {
                    try {
                        by_groups search(tables, *fba);
                        deferred_folding folding(chart, *fba, output_to_action, functions_read);
                        explore(a, log, traces, initial, folding, search, situations);
                        return fba;
                    } catch (const explore_again&) {
                        fba->drop_deferred_evolutions();
                    }
                }
                deferred_folding folding(chart, *fba, output_to_action, functions_read);
                explore(a, log, traces, initial, folding, cases, situations);
            } else {
                immediate_folding folding(chart, *fba, output_to_action);
                explore(a, log, traces, initial, folding, cases, situations);
            }
            return fba;
        }
    }
    algebre_litterale a(chart);
    immediate_folding folding(chart, *fba, output_to_action);
    by_cases cases{traces.explain};
    explore(a, log, traces, initial, folding, cases, situations);
    return fba;
}
