// The search by cases behind PFI_symbolique and PFI_localise_echec: the
// fast algebra (algebra_fast.h) where the chart allows it, the literal one
// otherwise; the evolutions it finds, the verdict on a failing case, and the
// texts of the sets of the trace.
#include "kelm_compil.h"
#include "algebra_fast.h"
#include "search_cases.h"
#include "sets.h"

#include <algorithm>
#include <sstream>

using std::endl;

// The actions are copied only when both a chart and an actions array are given, and then exactly
// nbr_outputs() of them are read from the array. Otherwise actions stays empty and the printer
// below lists no action.
trans_instantanee::trans_instantanee(const std::set<int>& initial, const std::set<int>& final, const bdd* actions,
                                     const bdd& cond, tpen_BDD_fichier* chart)
    : initial(initial), final(final), cond(cond), chart(chart)
{
    if (chart && actions)
        this->actions.assign(actions, actions + chart->chart().nbr_outputs());
}

std::ostream& operator<<(std::ostream& out, const trans_instantanee& evolution)
{
    // Without a chart, every BDD prints as an empty String.
    auto texte = [&evolution](const bdd& f) {
        return evolution.chart ? evolution.chart->bddtoString(f, 0, "", "") : String();
    };
    out << "[ initial: " << ensemble2S(evolution.initial) << ", final:" << ensemble2S(evolution.final)
        << ", cond: " << texte(evolution.cond) << " cond actions : ";
    for (size_t o = 0; o < evolution.actions.size(); ++o) {
        const bdd& action = evolution.actions[o];
        bddpp_manager* m = action.manager_ref();
        // Actions that are identically zero are left out of the text. An action with no manager or
        // no node is printed instead of being tested.
        if (m && action.node() && m->Bdd_is_zero_tautologic(action))
            continue;
        out << "act: " << o << "--> bdd: " << texte(action) << " ";
    }
    return out << "]" << endl;
}

void affiche_ens_nom_etapes(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& etapes)
{
    affiche_noms_etapes(out, chart, etapes);
}

void affiche_ens_nom_event(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& variables)
{
    affiche_noms_variables(out, chart, variables);
}

void affiche_ens_num_grafcet_trans(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& transitions)
{
    affiche_numeros_transitions(out, chart, transitions);
}

// The cubes of the paths of f to 1, then-branches first, each the product
// of the cube c it continues: disjoint, and their union is f and c.
static void cubes_des_chemins(bddpp_manager* m, const bdd& f, const bdd& c, std::vector<bdd>& cubes)
{
    // The zero terminal adds nothing. The one terminal closes a path, and the cube built so far is
    // kept.
    if (m->Bdd_is_zero_tautologic(f))
        return;
    if (m->Bdd_is_one_tautologic(f)) {
        cubes.push_back(c);
        return;
    }
    // Both branches continue c, one with the top variable and one with its negation, so the cubes
    // found under each branch cannot overlap. For f = x∧y and c = 1, only the path then-x, then-y
    // reaches 1, which gives the single cube x∧y.
    const bdd x = m->Bdd_if(f);
    const bdd avec_x = m->Bdd_and(c, x);
    cubes_des_chemins(m, m->Bdd_then(f), avec_x, cubes);
    const bdd non_x = m->Bdd_not(x);
    const bdd sans_x = m->Bdd_and(c, non_x);
    cubes_des_chemins(m, m->Bdd_else(f), sans_x, cubes);
}

// The verdict has three outcomes. If the assertion excludes all of K, the case is forbidden and
// permis stays empty. If it excludes none of K, the failure stands. Otherwise permis receives
// disjoint cubes covering K∧A, from which the search starts again.
verdict_echec juge_cas_en_echec(tpen_BDD_fichier& chart, const bdd& K, std::vector<bdd>& permis,
                              std::ostream* trace)
{
    bddpp_manager* m = chart.man();
    permis.clear();
    const bdd A = sur_entrees(chart, chart.bdd_assertion_generale());
    const bdd KA = m->Bdd_and(K, A);
    if (m->Bdd_is_zero_tautologic(KA)) {
        if (trace)
            *trace << "cas exclu par l'assertion generale ==> abandonne" << endl;
        return ECHEC_INTERDIT;
    }
    // K∧A equal to K means the assertion keeps every input of K, so nothing can be searched again.
    if (KA == K)
        return ECHEC_AVERE;
    cubes_des_chemins(m, KA, m->Bdd_one(), permis);
    if (trace) {
        *trace << "cas en partie exclu par l'assertion generale ==> repris depuis le depart" << endl;
        for (const bdd& cube : permis)
            *trace << "pour : " << chart.bddtoString(cube, 0, "", "") << endl;
    }
    return ECHEC_EN_PARTIE_INTERDIT;
}

int PFI_symbolique(tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp0,
                   const std::set<int>& Eca0, std::list<trans_instantanee>* evolutions, std::set<int>* culprits,
                   bool explain, std::ostream& trace)
{
    evolutions->clear();
    if (chart.man()->Policy().fast()) {
        tpe_tables_pfi tables(chart);
        // The sets are ordered, so checking the first and last element bounds every element. An
        // empty set always fits.
        auto dans = [](const std::set<int>& V, int size) {
            return V.empty() || (*V.begin() >= 0 && *V.rbegin() < size);
        };
        const int variables = chart.nombre_variables();
        // The fast search is used only when the tables are usable, every index is in range, and
        // que_des_fronts accepts both event sets. Any other case falls through to the literal
        // algebra.
        if (tables.utilisables() && dans(X0, chart.chart().nbr_etapes()) && dans(Ecp0, variables) &&
            dans(Eca0, variables) && tables.que_des_fronts(bit_set::of(variables, Ecp0)) &&
            tables.que_des_fronts(bit_set::of(variables, Eca0))) {
            std::vector<evolution_rapide> found;
            const int r = PFI_symbolique_rapide(tables, bit_set::of(chart.chart().nbr_etapes(), X0),
                                                bit_set::of(variables, Ecp0), bit_set::of(variables, Eca0), found,
                                                culprits, explain, trace);
            // Fast results carry bit sets, which are turned back into std::set. The initial
            // situation of every evolution is X0.
            for (const evolution_rapide& e : found)
                evolutions->push_back(trans_instantanee(X0, e.final.to_set(), e.actions.data(), e.cond, &chart));
            return r;
        }
    }
    // This runs when the policy is not fast or when the fast tables refuse the input.
    algebre_litterale a(chart);
    std::vector<evolution_trouvee<std::set<int>>> found;
    const int r = recherche_stabilite(a, X0, Ecp0, Eca0, found, culprits, explain, trace);
    for (const evolution_trouvee<std::set<int>>& e : found)
        evolutions->push_back(trans_instantanee(X0, e.final, e.actions.data(), e.cond, &chart));
    return r;
}

// The search runs from X0 with no known events and no trace. Its evolutions and culprits are
// dropped, and only the failure location it fills is returned.
tpe_lieu_echec PFI_localise_echec(tpen_BDD_fichier& chart, const std::set<int>& X0)
{
    tpe_lieu_echec lieu;
    const std::set<int> aucun;
    std::vector<evolution_trouvee<std::set<int>>> evolutions;
    std::set<int> culprits;
    std::ostringstream silence;
    algebre_litterale a(chart);
    recherche_stabilite(a, X0, aucun, aucun, evolutions, &culprits, false, silence, &lieu);
    return lieu;
}
