// The rules of a reaction and the queue of pending cases as the tests call
// them: on the chart, its ordered sets and the valuateur, one call per set.
// The search itself goes through the algebras of compil/search/.
#ifndef KELM_SEARCH_TEST_HELPERS_H
#define KELM_SEARCH_TEST_HELPERS_H

#include "kelm_compil.h"
#include "kelm_valuation.h"

#include <list>
#include <set>

void pec_cond_vrai(valuateur& V, const std::set<int>& variables);
void pec_cond_faux(valuateur& V, const std::set<int>& variables);
// Xs true for the steps of S, false for every other step.
void pec_etapes_initiales(valuateur& V, const tpen_BDD_fichier& chart, const std::set<int>& S);

// The sets of search/reaction_rules.h on the literal algebra.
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

// A queue of pending cases, first in, first out.
class tpe_contexte {
public:
    void push(const std::set<int>& X, const std::set<int>& Ecp, const std::set<int>& Eca, const std::set<int>& Tcf,
              const std::set<int>& Tcnf, const valuateur& V);
    void pop(std::set<int>& X, std::set<int>& Ecp, std::set<int>& Eca, std::set<int>& Tcf, std::set<int>& Tcnf,
             valuateur& V);
    bool empty() const { return situations.empty(); }
    size_t size() const { return situations.size(); }

private:
    std::list<std::set<int>> situations;
    std::list<std::set<int>> presents;
    std::list<std::set<int>> absents;
    std::list<std::set<int>> franchies;
    std::list<std::set<int>> non_franchissables;
    std::list<valuateur> valuations;
};

#endif
