// The rules of a reaction and the queue of pending cases as the tests call them.
#include "search_test_helpers.h"

#include "search/reaction_rules.h"

// Marks each listed variable true in V; an empty set leaves V unchanged.
void pec_cond_vrai(valuateur& V, const std::set<int>& variables)
{
    for (int v : variables)
        V.vrai(v);
}

// Marks each listed variable false in V.
void pec_cond_faux(valuateur& V, const std::set<int>& variables)
{
    for (int v : variables)
        V.faux(v);
}

// Decides the X variable of every step, so V fixes the whole situation; indices in S beyond the
// chart's steps are ignored.
void pec_etapes_initiales(valuateur& V, const tpen_BDD_fichier& chart, const std::set<int>& S)
{
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
        if (S.count(s))
            V.vrai(chart.ident_cond_X_etape(s));
        else
            V.faux(chart.ident_cond_X_etape(s));
    }
}

// Appends to the back of six parallel lists that always have the same length; pop reads the front,
// giving first-in, first-out order.
void tpe_contexte::push(const std::set<int>& X, const std::set<int>& Ecp, const std::set<int>& Eca,
                        const std::set<int>& Tcf, const std::set<int>& Tcnf, const valuateur& V)
{
    situations.push_back(X);
    presents.push_back(Ecp);
    absents.push_back(Eca);
    franchies.push_back(Tcf);
    non_franchissables.push_back(Tcnf);
    valuations.push_back(V);
}

// On an empty queue returns without touching any out-parameter, so the caller must test empty()
// first to know whether they were filled.
void tpe_contexte::pop(std::set<int>& X, std::set<int>& Ecp, std::set<int>& Eca, std::set<int>& Tcf,
                       std::set<int>& Tcnf, valuateur& V)
{
    if (situations.empty())
        return;
    X = situations.front();
    Ecp = presents.front();
    Eca = absents.front();
    Tcf = franchies.front();
    Tcnf = non_franchissables.front();
    V = valuations.front();
    // Fronts are removed only after all six are copied, keeping the lists aligned.
    situations.pop_front();
    presents.pop_front();
    absents.pop_front();
    franchies.pop_front();
    non_franchissables.pop_front();
    valuations.pop_front();
}

std::set<int> cree_Tsf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& X,
                       const valuateur& V)
{
    // Each cree_ wrapper builds a fresh algebre_litterale over the chart for one call and hands
    // the sets to the function of regles with the same role.
    return regles::Tsf(algebre_litterale(chart), X0, X, V);
}

std::set<int> cree_Tcnf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Eca,
                        const valuateur& V)
{
    const algebre_litterale a(chart);
    // Tcnf also receives the result of regles::gardees_hors on X0, computed here from the same
    // algebra.
    return regles::Tcnf(a, X0, regles::gardees_hors(a, X0), Eca, V);
}

std::set<int> cree_Tpf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp,
                       const valuateur& V)
{
    return regles::Tpf(algebre_litterale(chart), X0, Ecp, V);
}

std::set<int> cree_Tprimk(const tpen_BDD_fichier& chart, const std::set<int>& Tsf, const std::set<int>& Tcnf)
{
    return regles::Tprimk(algebre_litterale(chart), Tsf, Tcnf);
}

std::set<int> cree_Tk(const tpen_BDD_fichier& chart, const std::set<int>& Tsf, const std::set<int>& Tcf,
                      const std::set<int>& Tcnf, const std::set<int>& Ecp, const std::set<int>& Eca)
{
    return regles::Tk(algebre_litterale(chart), Tsf, Tcf, Tcnf, Ecp, Eca);
}

std::set<int> cree_delta_Ecp(const tpen_BDD_fichier& chart, const std::set<int>& Ecp, const std::set<int>& Tpf)
{
    return regles::delta_Ecp(algebre_litterale(chart), Ecp, Tpf);
}

std::set<int> cree_delta_Eca(const tpen_BDD_fichier& chart, const std::set<int>& Eca, const std::set<int>& Tcnf)
{
    return regles::delta_Eca(algebre_litterale(chart), Eca, Tcnf);
}

std::set<int> detecte_etapes_restantes_actives(const tpen_BDD_fichier& chart, const std::set<int>& X0,
                                               const std::set<int>& Ecp)
{
    return regles::restantes_actives(algebre_litterale(chart), X0, Ecp);
}

bdd help_Tpf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp,
             const std::set<int>& /*Eca*/, const std::set<int>& Tcnf, const std::set<int>& Tcf, const valuateur& V)
{
    // Eca is accepted so the signature matches the tests' calls, but is not passed on.
    return regles::help_Tpf(algebre_litterale(chart), X0, Ecp, Tcnf, Tcf, V);
}
