// The stability search by partition of the inputs (see the header).
#include "search_partition.h"

#include "level_step.h"

#include <algorithm>

// ---------------------------------------------------------------- sets

bdd ens_cond::un_element() const
{
    // Disjunction of every element's condition, so an empty set or a set of zeros gives 0. For
    // example, conditions {a, 0, b} give a∨b.
    bdd r = m->Bdd_zero();
    for (const bdd& x : e)
        r = m->Bdd_or(r, x);
    return r;
}

// Conjunction element by element. b is read at each index of a, so both sets must range over the
// same elements; the copy keeps a's manager.
ens_cond inter(const ens_cond& a, const ens_cond& b)
{
    ens_cond r = a;
    for (size_t x = 0; x < r.e.size(); ++x)
        r.e[x] = a.m->Bdd_and(a.e[x], b.e[x]);
    return r;
}

ens_cond reunion(const ens_cond& a, const ens_cond& b)
{
    ens_cond r = a;
    ajoute_tous(r, b);
    return r;
}

ens_cond difference(const ens_cond& a, const ens_cond& b)
{
    ens_cond r = a;
    retire_tous(r, b);
    return r;
}

// Disjunction element by element; b must have at least as many elements as a.
void ajoute_tous(ens_cond& a, const ens_cond& b)
{
    for (size_t x = 0; x < a.e.size(); ++x)
        a.e[x] = a.m->Bdd_or(a.e[x], b.e[x]);
}

// Each element of a keeps only the inputs outside b's condition (a∧¬b). Elements with a condition
// of 0 in b are skipped, since a∧¬0 leaves a unchanged.
void retire_tous(ens_cond& a, const ens_cond& b)
{
    for (size_t x = 0; x < a.e.size(); ++x)
        if (!a.m->Bdd_is_zero_tautologic(b.e[x])) {
            const bdd sans = a.m->Bdd_not(b.e[x]);
            a.e[x] = a.m->Bdd_and(a.e[x], sans);
        }
}

// Conjunction over the elements of a, walked from the largest down. Once r is 0 the lambda returns
// true and the walk stops, because further conjunctions cannot bring it back. An empty a gives 1.
bdd inclus(const bit_set& a, const ens_cond& b)
{
    bdd r = b.m->Bdd_one();
    a.last_such([&](int x) {
        r = b.m->Bdd_and(r, b.e[x]);
        return b.m->Bdd_is_zero_tautologic(r);
    });
    return r;
}

bdd non(const bdd& b)
{
    return b.manager_ref()->Bdd_not(b);
}

void ajoute_tous(fronts_cond& a, const fronts_cond& b)
{
    ajoute_tous(a.re, b.re);
    ajoute_tous(a.fe, b.fe);
}

// ---------------------------------------------------------------- valuation

valuation_cond::valuation_cond(tpe_tables_pfi& tables, const bit_set& X0)
    : tables(&tables), m(tables.chart.man()), connu_1(tables.nb_variables, m->Bdd_zero()),
      connu_0(tables.nb_variables, m->Bdd_zero())
{
    // Both classifications start at 0 for every transition; classe fills them only after every
    // step variable is known.
    a_un = {m, std::vector<bdd>(tables.nb_transitions, m->Bdd_zero())};
    a_zero = a_un;
    // Each step's variable is known under all inputs: 1 where the step is active in X0, 0
    // otherwise.
    for (int s = 0; s < tables.nb_etapes; ++s)
        (X0.test(s) ? connu_1 : connu_0)[tables.x[s]] = m->Bdd_one();
    for (int t = 0; t < tables.nb_transitions; ++t)
        classe(t);
}

// Out-of-range indices and an empty where change nothing.
void valuation_cond::affecte(int v, bool c, const bdd& where)
{
    if (v < 0 || v >= tables->nb_variables || m->Bdd_is_zero_tautologic(where))
        return;
    // A variable keeps the first value it is given, as a residual function
    // that no longer reads it keeps it.
    const bdd connu = m->Bdd_or(connu_1[v], connu_0[v]);
    // Only the part of where not yet known receives c, so connu_1 and connu_0 stay disjoint. For
    // example, with connu_0[v] = a, affecte(v, true, a∨b) adds b∧¬a to connu_1[v].
    const bdd inconnu = m->Bdd_not(connu);
    const bdd nouveau = m->Bdd_and(where, inconnu);
    if (m->Bdd_is_zero_tautologic(nouveau))
        return;
    bdd& cible = c ? connu_1[v] : connu_0[v];
    cible = m->Bdd_or(cible, nouveau);
    // Only the transitions whose receptivity reads v can change class, so only they are
    // reclassified.
    for (int t : tables->lecteurs[v])
        classe(t);
}

// Each internal variable f depends on is replaced by what is known of it; other variables stay in
// f. For example, with f = x∧i and x unknown everywhere, si_1 = i, si_0 = 0 and les_deux = 0, so f
// becomes 0: the transition is not yet surely receptive.
bdd valuation_cond::toujours(bdd f) const
{
    for (long v : m->set_of_index_depend_on(f)) {
        if (!tables->interne(v))
            continue;
        const bdd x = m->Bdd_var_by_index(v);
        const bdd non_x = m->Bdd_not(x);
        const bdd si_1 = m->Bdd_cube_reduce(f, x);
        const bdd si_0 = m->Bdd_cube_reduce(f, non_x);
        // Known 1: f with x = 1; known 0: f with x = 0; unknown: both.
        const bdd par_1 = m->Bdd_and(connu_1[v], si_1);
        const bdd par_0 = m->Bdd_and(connu_0[v], si_0);
        const bdd connu = m->Bdd_or(connu_1[v], connu_0[v]);
        const bdd inconnu = m->Bdd_not(connu);
        const bdd les_deux = m->Bdd_and(si_1, si_0);
        const bdd par_inconnu = m->Bdd_and(inconnu, les_deux);
        const bdd r = m->Bdd_or(par_1, par_0);
        f = m->Bdd_or(r, par_inconnu);
    }
    return f;
}

void valuation_cond::classe(int t)
{
    // A transition absent from both a_un and a_zero under some inputs is still undecided there,
    // awaiting more variables.
    const bdd r = tables->chart.bdd_receptivite_transition(t);
    a_un.e[t] = toujours(r);
    a_zero.e[t] = toujours(m->Bdd_not(r));
}

// ---------------------------------------------------------------- algebra

algebre_cond::algebre_cond(tpe_tables_pfi& tables) : tb(&tables)
{
    toutes_e = constant(tables.toutes_etapes, tables.nb_etapes);
    toutes_t = constant(tables.toutes_transitions, tables.nb_transitions);
    gardees_t = constant(tables.gardees, tables.nb_transitions);
}

void algebre_cond::apprend(valuation_cond& V, const fronts_cond& E, bool valeur) const
{
    // The variables in increasing order, as the search by cases values them.
    std::vector<std::pair<int, bdd>> valeurs;
    for (int s = 0; s < tb->nb_etapes; ++s) {
        valeurs.push_back({tb->re[s], E.re.e[s]});
        valeurs.push_back({tb->fe[s], E.fe.e[s]});
    }
    // The stable sort keeps equal indices in step order, RE before FE. Order matters because
    // affecte keeps the first value a variable gets.
    std::stable_sort(valeurs.begin(), valeurs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& v : valeurs)
        V.affecte(v.first, valeur, v.second);
}

// n conditions of 0, then 1 for each element of S; every element of S must be below n.
ens_cond algebre_cond::constant(const bit_set& S, int n) const
{
    bddpp_manager* m = man();
    ens_cond r{m, std::vector<bdd>(n, m->Bdd_zero())};
    S.for_each([&](int x) { r.e[x] = m->Bdd_one(); });
    return r;
}

// ---------------------------------------------------------------- search

namespace {

// The outcomes of the final sets: the input valuations split by the final
// activity of every step and the entry of every step with impulse outputs.
class lecture_issues {
public:
    lecture_issues(tpe_tables_pfi& tables, const ens_cond& X, const ens_cond& entrees,
                   std::vector<evolution_rapide>& evolutions)
        : tables(tables), m(tables.chart.man()), evolutions(evolutions), final(tables.nb_etapes),
          entrees(tables.nb_etapes)
    {
        // One key per step for its final activity, then one per step with impulse outputs for its
        // entry. The key order fixes the order of the evolutions produced.
        for (int s = 0; s < tables.nb_etapes; ++s)
            cles.push_back({s, false, X.e[s]});
        for (int s = 0; s < tables.nb_etapes; ++s)
            if (!tables.impulsions[s].empty())
                cles.push_back({s, true, entrees.e[s]});
    }

    // Splits R over the keys from i on. Each leaf's R is a nonempty set of inputs on which every
    // key is decided, and it yields one evolution. Two undecided keys a and b split R = 1 into at
    // most four leaves, ¬a∧¬b first.
    void lis(size_t i, const bdd& R)
    {
        if (i == cles.size()) {
            ajoute(R);
            return;
        }
        const cle& k = cles[i];
        bit_set& ensemble = k.entree ? entrees : final;
        const bdd avec = m->Bdd_and(R, k.cond);
        // R lies inside the key's condition: the element belongs throughout, with no split.
        if (avec == R) {
            ensemble.set(k.element);
            lis(i + 1, R);
            ensemble.reset(k.element);
            return;
        }
        if (m->Bdd_is_zero_tautologic(avec)) {
            lis(i + 1, R);
            return;
        }
        const bdd sans_k = m->Bdd_not(k.cond);
        const bdd sans = m->Bdd_and(R, sans_k);
        lis(i + 1, sans);
        // The element is set only for the branch where it belongs, and reset afterwards so later
        // siblings see the set as it was.
        ensemble.set(k.element);
        lis(i + 1, avec);
        ensemble.reset(k.element);
    }

private:
    struct cle {
        int element;
        bool entree;
        bdd cond;
    };

    // The impulse outputs of the steps entered, as the search by cases
    // gathers them.
    void ajoute(const bdd& R)
    {
        // One condition per output, starting at 0. Each entered step adds its actions to the
        // output named by the pair's first member.
        evolution_rapide e{final, R, std::vector<bdd>(tables.chart.chart().nbr_outputs(), m->Bdd_zero())};
        entrees.for_each([&](int j) {
            for (const std::pair<int, int>& impulsion : tables.impulsions[j]) {
                const bdd condition = tables.condition_action(j, impulsion.second);
                e.actions[impulsion.first] = m->Bdd_or(e.actions[impulsion.first], condition);
            }
        });
        evolutions.push_back(std::move(e));
    }

    tpe_tables_pfi& tables;
    bddpp_manager* m;
    std::vector<evolution_rapide>& evolutions;
    std::vector<cle> cles;
    bit_set final, entrees;
};

} // namespace

bool recherche_partition(tpe_tables_pfi& tables, const bit_set& X0_, std::vector<evolution_rapide>& evolutions)
{
    // Cleared even when the search gives up, so a false result leaves no evolutions.
    evolutions.clear();
    bddpp_manager* m = tables.chart.man();
    if (!m->Bdd_is_one_tautologic(tables.chart.bdd_assertion_generale()))
        return false;
    algebre_cond a(tables);
    const ens_cond X0 = a.constant(X0_, tables.nb_etapes);
    const ens_cond gardees_hors_X0 = regles::gardees_hors(a, X0);
    const ens_cond vides = a.transitions_vides();
    // The start state has no step event known and every transition set empty.
    regles::etat<algebre_cond> e{valuation_cond(tables, X0_), X0, a.evenements_vides(), a.evenements_vides(), vides,
                                 vides, vides, vides, vides};
    e.Tcnf = regles::Tcnf(a, X0, gardees_hors_X0, e.Eca, e.V);
    regles::ensembles_du_niveau(a, X0, e);

    // Each level fires a transition or learns a step event for the inputs
    // still evolving; a valuation that is done stays as it is.
    const int niveaux_max = tables.nb_transitions + 4 * tables.nb_etapes + 8;
    for (int niveau = 0;; ++niveau) {
        // A cap on the levels. For example, 3 transitions and 2 steps give 19 levels before giving
        // up.
        if (niveau > niveaux_max)
            return false;
        const regles::appris<algebre_cond> d = regles::pas_de_niveau(a, X0, gardees_hors_X0, e);

        // A transition fired twice: an instability cycle under these inputs.
        if (!m->Bdd_is_zero_tautologic(inter(e.Tk, e.Tcf).un_element()))
            return false;
        // The inputs under which this level fired a transition, learned an event, or still has Ecp
        // events to come. Once that condition is 0, no valuation can move again.
        bdd evolue = e.Tk.un_element();
        for (const ens_cond* x : {&d.dEcp.re, &d.dEcp.fe, &d.dEca.re, &d.dEca.fe})
            evolue = m->Bdd_or(evolue, x->un_element());
        const fronts_cond encore = regles::delta_Ecp(a, e.Ecp, e.Tpf);
        evolue = m->Bdd_or(evolue, encore.re.un_element());
        evolue = m->Bdd_or(evolue, encore.fe.un_element());
        if (m->Bdd_is_zero_tautologic(evolue))
            break;
    }
    // Every transition fired or blocked, for every input valuation.
    const ens_cond decidees = reunion(e.Tcf, e.Tcnf);
    // Any condition below 1 leaves some input valuation with an undecided transition.
    for (const bdd& d : decidees.e)
        if (!m->Bdd_is_one_tautologic(d))
            return false;

    // The RE part of Ecp serves as each step's entry condition when the outcomes are read.
    lecture_issues issues(tables, e.X, e.Ecp.re, evolutions);
    issues.lis(0, m->Bdd_one());
    return true;
}
