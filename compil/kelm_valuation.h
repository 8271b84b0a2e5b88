// What the stability search knows about one reaction: a partial valuation of
// the chart's variables with the receptivities restricted by it, and the sets
// of transitions and step events derived from what is known.
#ifndef KELM_VALUATION_H
#define KELM_VALUATION_H

#include "bddpp.h"

#include <ostream>
#include <set>
#include <vector>

class tpen_BDD_fichier;

// Values of the variables (1, 0, or 2 unknown) with the receptivities, the
// constraints on the inputs and the general assertion restricted by them. A
// copy keeps the restricted BDDs but starts with every value unknown: decided
// values live on in the BDDs, which no longer read them.
class valuateur {
public:
    explicit valuateur(tpen_BDD_fichier& chart);
    valuateur(const valuateur& other);
    valuateur& operator=(const valuateur& other);

    void vrai(int v);
    void faux(int v);
    // Restricts every receptivity and the assertion by the input constraint C.
    void contraint_contexte(const bdd& C);
    // 1 when the receptivity of t is now 0, 0 when it is now 1, else 2.
    int cond(int t) const;
    bdd contraintes_evol() const { return contraintes; }
    // Value of variable v: 1, 0, or 2 while unknown (and out of range).
    int valeur(int v) const;
    // Receptivity of t restricted by what is known; 0 out of range.
    bdd receptivite(int t) const;
    // Receptivity of t with every internal variable quantified away.
    bdd bdd_entrees(int t) const;
    void put(std::ostream& out) const;

private:
    void affecte(int v, int value);

    tpen_BDD_fichier* chart;
    std::vector<int> valeurs;
    std::vector<bdd> receptivites;
    bdd contraintes;
    bdd assertion;
};

std::ostream& operator<<(std::ostream& out, const valuateur& V);

void pec_cond_vrai(valuateur& V, const std::set<int>& variables);
void pec_cond_faux(valuateur& V, const std::set<int>& variables);
// Xs true for the steps of S, false for every other step.
void pec_etapes_initiales(valuateur& V, const tpen_BDD_fichier& chart, const std::set<int>& S);
// Adds the initial steps (type "IS") to S.
void lis_Xtheta(const tpen_BDD_fichier& chart, std::set<int>& S);

// Transitions that can certainly fire now.
std::set<int> cree_Tsf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& X,
                       const valuateur& V);
// Transitions that certainly cannot fire in this reaction.
std::set<int> cree_Tcnf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Eca,
                        const valuateur& V);
// Transitions counted as firing during the reaction.
std::set<int> cree_Tpf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp,
                       const valuateur& V);
// The transitions of Tsf whose rivals are all decided.
std::set<int> cree_Tprimk(const tpen_BDD_fichier& chart, const std::set<int>& Tsf, const std::set<int>& Tcnf);
// The transitions fired at this level.
std::set<int> cree_Tk(const tpen_BDD_fichier& chart, const std::set<int>& Tsf, const std::set<int>& Tcf,
                      const std::set<int>& Tcnf, const std::set<int>& Ecp, const std::set<int>& Eca);
// Events newly known to occur, newly known not to occur.
std::set<int> cree_delta_Ecp(const tpen_BDD_fichier& chart, const std::set<int>& Ecp, const std::set<int>& Tpf);
std::set<int> cree_delta_Eca(const tpen_BDD_fichier& chart, const std::set<int>& Eca, const std::set<int>& Tcnf);
// Steps active at the start that are deactivated and reactivated: they stay active.
std::set<int> detecte_etapes_restantes_actives(const tpen_BDD_fichier& chart, const std::set<int>& X0,
                                               const std::set<int>& Ecp);
// Literal of an input on which the evolution depends next; 0 when none.
bdd help_Tpf(const tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp,
             const std::set<int>& Eca, const std::set<int>& Tcnf, const std::set<int>& Tcf, const valuateur& V);

#endif
