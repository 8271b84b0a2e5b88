// Partial valuations of a chart's variables and the transition and event sets
// that the stability search derives from them.
#include "kelm_valuation.h"

#include "kelm_compil.h"
#include "kelm_sets.h"

#include <algorithm>

namespace {

// The steps that must be active for t to fire: those active at the start and
// still active for a guarded transition, the current ones otherwise.
bool amont_present(const tpen_BDD_fichier& chart, int t, const std::set<int>& pour_gardee,
                   const std::set<int>& sinon)
{
    return inclus(chart.ens_ident_pre_transition(t), chart.transition_gardee(t) ? pour_gardee : sinon);
}

} // namespace

valuateur::valuateur(tpen_BDD_fichier& chart)
    : chart(&chart), valeurs(chart.nombre_variables(), 2), contraintes(chart.man()->Bdd_one()),
      assertion(chart.bdd_assertion_generale())
{
    for (int t = 0; t < chart.nbr_transitions(); ++t)
        receptivites.push_back(chart.bdd_receptivite_transition(t));
}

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
    if (t < 0 || t >= static_cast<int>(receptivites.size()))
        return chart->man()->Bdd_zero();
    return receptivites[t];
}

bdd valuateur::bdd_entrees(int t) const
{
    if (t < 0 || t >= static_cast<int>(receptivites.size()))
        return chart->man()->Bdd_zero();
    bddpp_manager* m = chart->man();
    bdd b = receptivites[t];
    for (int v : chart->ens_var_internes()) {
        const bdd variable = chart->bdd_variable(v);
        b = m->Bdd_exist(b, variable);
    }
    return b;
}

void valuateur::put(std::ostream& out) const
{
    out << " valuations " << std::endl;
    for (size_t t = 0; t < receptivites.size(); ++t) {
        out << " transition: " << t << " (" << (chart->transition_gardee(t) ? "GARDE" : "NON GARDE") << ",";
        switch (cond(t)) {
        case 1:
            out << "FAUX";
            break;
        case 0:
            out << "VRAI";
            break;
        default:
            out << "INCONNU (" << chart->bddtoString(receptivites[t], 0, "", "") << ")";
        }
        out << ")" << std::endl;
    }
    out << "contraintes : " << chart->bddtoString(contraintes, 0, "", "") << std::endl;
    out << "assertion : " << chart->bddtoString(assertion, 0, "", "") << std::endl;
}

std::ostream& operator<<(std::ostream& out, const valuateur& V)
{
    V.put(out);
    return out;
}

void pec_cond_vrai(valuateur& V, const std::set<int>& variables)
{
    for (int v : variables)
        V.vrai(v);
}

void pec_cond_faux(valuateur& V, const std::set<int>& variables)
{
    for (int v : variables)
        V.faux(v);
}

void pec_etapes_initiales(valuateur& V, const tpen_BDD_fichier& chart, const std::set<int>& S)
{
    for (int s = 0; s < chart.nbr_etapes(); ++s) {
        if (S.count(s))
            V.vrai(chart.ident_cond_X_etape(s));
        else
            V.faux(chart.ident_cond_X_etape(s));
    }
}

void lis_Xtheta(const tpen_BDD_fichier& chart, std::set<int>& S)
{
    for (int s = 0; s < chart.nbr_etapes(); ++s)
        if (chart.ma_table_etapes()[s].type == ETAPE_IS)
            S.insert(s);
}

std::set<int> cree_Tsf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& X,
                       const valuateur& V)
{
    const std::set<int> X0_et_X = inter(X0, X);
    std::set<int> result;
    for (int t = 0; t < chart.nbr_transitions(); ++t)
        if (V.cond(t) == 0 && amont_present(chart, t, X0_et_X, X))
            result.insert(result.end(), t);
    return result;
}

std::set<int> cree_Tcnf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Eca,
                        const valuateur& V)
{
    std::set<int> result;
    for (int t = 0; t < chart.nbr_transitions(); ++t) {
        const std::set<int> pre = chart.ens_ident_pre_transition(t);
        bool bloquee = V.cond(t) == 1 || (chart.transition_gardee(t) && !inclus(pre, X0));
        // A step that would have to become active first and certainly does not.
        for (int s : pre)
            if (!bloquee && !X0.count(s) && Eca.count(chart.ident_garde_RE_etape(s)))
                bloquee = true;
        if (bloquee)
            result.insert(result.end(), t);
    }
    return result;
}

std::set<int> cree_Tpf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp,
                       const valuateur& V)
{
    const std::set<int> Xp = reunion(X0, chart.ens_ident_etape_by_RE(Ecp));
    std::set<int> result;
    for (int t = 0; t < chart.nbr_transitions(); ++t)
        if (V.cond(t) == 0 && amont_present(chart, t, X0, Xp))
            result.insert(result.end(), t);
    return result;
}

std::set<int> cree_Tprimk(const tpen_BDD_fichier& chart, const std::set<int>& Tsf, const std::set<int>& Tcnf)
{
    std::set<int> R = Tsf;
    for (;;) {
        const std::set<int> D = reunion(Tcnf, R);
        std::set<int> restantes;
        for (int t : R)
            if (inclus(chart.ens_ident_post_pre_transitions(t), D))
                restantes.insert(restantes.end(), t);
        if (restantes.size() == R.size())
            return R;
        R = restantes;
    }
}

std::set<int> cree_Tk(const tpen_BDD_fichier& chart, const std::set<int>& Tsf, const std::set<int>& Tcf,
                      const std::set<int>& Tcnf, const std::set<int>& Ecp, const std::set<int>& Eca)
{
    const std::set<int> decides = reunion(Ecp, Eca);
    std::set<int> result;
    for (int t : cree_Tprimk(chart, Tsf, Tcnf)) {
        if (chart.transition_gardee(t) && Tcf.count(t))
            continue;
        if (!inclus(chart.ens_ident_FEk_post_transition(t), decides))
            continue;
        result.insert(result.end(), t);
    }
    return result;
}

std::set<int> cree_delta_Ecp(const tpen_BDD_fichier& chart, const std::set<int>& Ecp, const std::set<int>& Tpf)
{
    std::set<int> result;
    for (int s : chart.ens_ident_pre_ens_transitions(Tpf))
        if (!Ecp.count(chart.ident_garde_FE_etape(s)))
            result.insert(chart.ident_garde_FE_etape(s));
    for (int s : chart.ens_ident_post_ens_transitions(Tpf))
        if (!Ecp.count(chart.ident_garde_RE_etape(s)))
            result.insert(chart.ident_garde_RE_etape(s));
    return result;
}

std::set<int> cree_delta_Eca(const tpen_BDD_fichier& chart, const std::set<int>& Eca, const std::set<int>& Tcnf)
{
    std::set<int> result;
    for (int s : chart.ens_ident_pre_tilde_ens_transitions(Tcnf))
        if (!Eca.count(chart.ident_garde_FE_etape(s)))
            result.insert(chart.ident_garde_FE_etape(s));
    for (int s : chart.ens_ident_post_tilde_ens_transitions(Tcnf))
        if (!Eca.count(chart.ident_garde_RE_etape(s)))
            result.insert(chart.ident_garde_RE_etape(s));
    return result;
}

std::set<int> detecte_etapes_restantes_actives(const tpen_BDD_fichier& chart, const std::set<int>& X0,
                                               const std::set<int>& Ecp)
{
    const std::set<int> reactivees = inter(chart.ens_ident_etape_by_RE(Ecp), chart.ens_ident_etape_by_FE(Ecp));
    return inter(reactivees, X0);
}

bdd help_Tpf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp,
             const std::set<int>& /*Eca*/, const std::set<int>& Tcnf, const std::set<int>& Tcf, const valuateur& V)
{
    bddpp_manager* m = chart.man();
    auto non_constante = [m](const bdd& b) { return !m->Bdd_is_zero_tautologic(b) && !m->Bdd_is_one_tautologic(b); };

    const std::set<int> Xp = reunion(X0, chart.ens_ident_etape_by_RE(Ecp));
    bdd candidat;
    bool trouve = false;
    for (int t = 0; t < chart.nbr_transitions(); ++t) {
        if (!amont_present(chart, t, X0, Xp))
            continue;
        const bdd b = V.bdd_entrees(t);
        if (non_constante(b)) {
            candidat = b;
            trouve = true;
        }
    }
    // Nothing enabled depends on the inputs: any transition still undecided may.
    if (!trouve) {
        const std::set<int> decidees = reunion(Tcnf, Tcf);
        for (int t = 0; t < chart.nbr_transitions(); ++t) {
            if (decidees.count(t))
                continue;
            const bdd b = V.bdd_entrees(t);
            if (non_constante(b)) {
                candidat = b;
                trouve = true;
            }
        }
    }
    if (!trouve)
        return m->Bdd_zero();
    if (m->Bdd_is_var(candidat) || m->Bdd_is_negvar(candidat))
        return candidat;
    return m->Bdd_if(candidat);
}
