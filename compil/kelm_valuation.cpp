// Partial valuations of a chart's variables and the transition and event sets
// that the stability search derives from them.
#include "kelm_valuation.h"

#include "kelm_compil.h"
#include "search/sets.h"

#include <algorithm>

// Every variable starts unknown (2), the constraints start as the constant one, and the
// receptivities are copied from the chart.
valuateur::valuateur(tpen_BDD_fichier& chart)
    : chart(&chart), valeurs(chart.nombre_variables(), 2), contraintes(chart.man()->Bdd_one()),
      assertion(chart.bdd_assertion_generale())
{
    for (int t = 0; t < chart.chart().nbr_transitions(); ++t)
        receptivites.push_back(chart.bdd_receptivite_transition(t));
}

// The copy keeps the reduced receptivities, constraints and assertion, but not the known values:
// every entry of valeurs starts at 2 again. Assignment does the same.
valuateur::valuateur(const valuateur& other)
    : chart(other.chart), valeurs(other.valeurs.size(), 2), receptivites(other.receptivites),
      contraintes(other.contraintes), assertion(other.assertion)
{
}

valuateur& valuateur::operator=(const valuateur& other)
{
    chart = other.chart;
    valeurs.assign(other.valeurs.size(), 2);
    receptivites = other.receptivites;
    contraintes = other.contraintes;
    assertion = other.assertion;
    return *this;
}

// An index outside the variables is ignored. Functions that do not read v are left as they are.
// One that does is re-evaluated with every value known so far, so values learned earlier are
// substituted as well.
void valuateur::affecte(int v, int value)
{
    if (v < 0 || v >= static_cast<int>(valeurs.size()))
        return;
    valeurs[v] = value;
    bddpp_manager* m = chart->man();
    // Only the functions that read v change; every known value is substituted.
    for (bdd& r : receptivites)
        if (m->Variable_awaited(r, v))
            r = m->Bdd_eval(r, valeurs.data());
    if (m->Variable_awaited(assertion, v))
        assertion = m->Bdd_eval(assertion, valeurs.data());
}

void valuateur::vrai(int v)
{
    affecte(v, 1);
}

void valuateur::faux(int v)
{
    affecte(v, 0);
}

int valuateur::valeur(int v) const
{
    if (v < 0 || v >= static_cast<int>(valeurs.size()))
        return 2;
    return valeurs[v];
}

// The receptivities and the assertion are reduced under C, and C is added to the accumulated
// constraints. When the reduced assertion is a cube, each receptivity is further reduced by it.
void valuateur::contraint_contexte(const bdd& C)
{
    bddpp_manager* m = chart->man();
    for (bdd& r : receptivites)
        r = m->Bdd_reduce(r, C);
    contraintes = m->Bdd_and(contraintes, C);
    assertion = m->Bdd_reduce(assertion, C);
    if (m->Bdd_is_cube(assertion))
        for (bdd& r : receptivites)
            r = m->Bdd_reduce(r, assertion);
}

int valuateur::cond(int t) const
{
    // An index outside the transitions gives 2.
    if (t < 0 || t >= static_cast<int>(receptivites.size()))
        return 2;
    bddpp_manager* m = chart->man();
    if (m->Bdd_is_zero_tautologic(receptivites[t]))
        return 1;
    if (m->Bdd_is_one_tautologic(receptivites[t]))
        return 0;
    return 2;
}

bdd valuateur::receptivite(int t) const
{
    // An index outside the transitions gives the constant zero function.
    if (t < 0 || t >= static_cast<int>(receptivites.size()))
        return chart->man()->Bdd_zero();
    return receptivites[t];
}

bdd valuateur::bdd_entrees(int t) const
{
    if (t < 0 || t >= static_cast<int>(receptivites.size()))
        return chart->man()->Bdd_zero();
    return sur_entrees(*chart, receptivites[t]);
}

// Every internal variable is quantified out existentially, one after another. For example, a∧x
// with x internal gives a.
bdd sur_entrees(const tpen_BDD_fichier& chart, const bdd& f)
{
    bddpp_manager* m = chart.man();
    bdd b = f;
    for (int v : chart.ens_var_internes()) {
        const bdd variable = chart.bdd_variable(v);
        b = m->Bdd_exist(b, variable);
    }
    return b;
}

void valuateur::put(std::ostream& out) const
{
    ecrit_valuations(out, *chart, receptivites, contraintes, assertion);
}

// One line per transition, marked GARDE or NON GARDE, with its value; an unknown one is followed
// by its function. The constraints and the assertion come after.
void ecrit_valuations(std::ostream& out, const tpen_BDD_fichier& chart, const std::vector<bdd>& receptivites,
                      const bdd& contraintes, const bdd& assertion)
{
    bddpp_manager* m = chart.man();
    out << " valuations " << std::endl;
    for (size_t t = 0; t < receptivites.size(); ++t) {
        out << " transition: " << t << " (" << (chart.transition_gardee(t) ? "GARDE" : "NON GARDE") << ",";
        if (m->Bdd_is_zero_tautologic(receptivites[t]))
            out << "FAUX";
        else if (m->Bdd_is_one_tautologic(receptivites[t]))
            out << "VRAI";
        else
            out << "INCONNU (" << chart.bddtoString(receptivites[t], 0, "", "") << ")";
        out << ")" << std::endl;
    }
    out << "contraintes : " << chart.bddtoString(contraintes, 0, "", "") << std::endl;
    out << "assertion : " << chart.bddtoString(assertion, 0, "", "") << std::endl;
}

std::ostream& operator<<(std::ostream& out, const valuateur& V)
{
    V.put(out);
    return out;
}

// Adds the steps of type ETAPE_IS to S without clearing it first.
void lis_Xtheta(const tpen_BDD_fichier& chart, std::set<int>& S)
{
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        if (chart.chart().ma_table_etapes()[s].type == ETAPE_IS)
            S.insert(s);
}

// The rules only read the chart; the search, which parses the action
// conditions, is given a chart it may change.
algebre_litterale::algebre_litterale(const tpen_BDD_fichier& chart)
    : graphe(const_cast<tpen_BDD_fichier*>(&chart)), est_gardee(chart.chart().nbr_transitions())
{
    // Per-step tables indexed by step: the X, RE and FE variable of each. Indices arrive in
    // increasing order, so inserting at the end is the right hint.
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
        toutes_e.insert(toutes_e.end(), s);
        x_etapes.push_back(chart.ident_cond_X_etape(s));
        re.push_back(chart.ident_garde_RE_etape(s));
        fe.push_back(chart.ident_garde_FE_etape(s));
    }
    avals.resize(chart.chart().nbr_etapes());
    for (int t = 0; t < chart.chart().nbr_transitions(); ++t) {
        toutes_t.insert(toutes_t.end(), t);
        pres.push_back(chart.chart().ens_ident_pre_transition(t));
        posts.push_back(chart.chart().ens_ident_post_transition(t));
        rivales.push_back(chart.chart().ens_ident_post_pre_transitions(t));
        est_gardee[t] = chart.transition_gardee(t) ? 1 : 0;
        if (est_gardee[t])
            gardees_t.insert(gardees_t.end(), t);
        // avals[s] gathers the transitions that have s upstream; upstream indices outside the
        // steps are ignored.
        for (int s : pres.back())
            if (s >= 0 && s < chart.chart().nbr_etapes())
                avals[s].insert(t);
    }
}

bddpp_manager* algebre_litterale::man() const
{
    return graphe->man();
}

// Steps whose entry-event variable is in E; evenements_de goes the other way.
std::set<int> algebre_litterale::par_re(const std::set<int>& E) const
{
    std::set<int> result;
    for (int s = 0; s < nb_etapes(); ++s)
        if (E.count(re[s]))
            result.insert(result.end(), s);
    return result;
}

std::set<int> algebre_litterale::par_fe(const std::set<int>& E) const
{
    std::set<int> result;
    for (int s = 0; s < nb_etapes(); ++s)
        if (E.count(fe[s]))
            result.insert(result.end(), s);
    return result;
}

std::set<int> algebre_litterale::evenements_de(const std::set<int>& R, const std::set<int>& F) const
{
    std::set<int> result;
    for (int s : R)
        result.insert(re[s]);
    for (int s : F)
        result.insert(fe[s]);
    return result;
}

// Transitions whose cond in V equals c, in increasing order.
std::set<int> algebre_litterale::de_cond(const valuateur& V, int c) const
{
    std::set<int> result;
    for (int t : toutes_t)
        if (V.cond(t) == c)
            result.insert(result.end(), t);
    return result;
}

// Pairs (output, position in action j) for the outputs of action j typed "event".
std::vector<std::pair<int, int>> algebre_litterale::impulsions(int j) const
{
    std::vector<std::pair<int, int>> result;
    for (int k = 0; k < graphe->chart().nbr_actions(j); ++k) {
        const int o = graphe->chart().ident_output(j, k);
        if (graphe->chart().type_output(o) == "event")
            result.emplace_back(o, k);
    }
    return result;
}

void algebre_litterale::apprend(valuateur& V, const std::set<int>& E, bool valeur) const
{
    // Each variable is set in increasing order, and each setting re-evaluates the functions that
    // read it.
    for (int v : E) {
        if (valeur)
            V.vrai(v);
        else
            V.faux(v);
    }
}

bdd algebre_litterale::condition_action(int j, int k) const
{
    return graphe->bdd_cond_action(j, k);
}
