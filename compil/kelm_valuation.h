// What the stability search knows about one reaction: a partial valuation of
// the chart's variables with the receptivities restricted by it, and the sets
// of transitions and step events derived from what is known.
#ifndef KELM_VALUATION_H
#define KELM_VALUATION_H

#include "bddpp.h"

#include <ostream>
#include <set>
#include <utility>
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

// The trace of a valuation: " valuations ", then per transition its guard and
// its residual receptivity ("FAUX", "VRAI" or "INCONNU (...)"), then the
// constraints and the residual assertion.
void ecrit_valuations(std::ostream& out, const tpen_BDD_fichier& chart, const std::vector<bdd>& receptivites,
                      const bdd& contraintes, const bdd& assertion);

// f as a condition on the inputs: the inputs for which f holds for some
// values of the chart's internal variables (each quantified in increasing
// index order).
bdd sur_entrees(const tpen_BDD_fichier& chart, const bdd& f);

// Adds the initial steps (type "IS") to S.
void lis_Xtheta(const tpen_BDD_fichier& chart, std::set<int>& S);

// The chart as the rules of a reaction read it (search/reaction_rules.h,
// search/level_step.h), on ordered sets and the valuateur: the literal
// algebra, on which the search reports every set as the chart's queries give
// it. Event sets are sets of RE and FE variables.
class algebre_litterale {
public:
    using etapes = std::set<int>;
    using transitions = std::set<int>;
    using evenements = std::set<int>;
    using valuation = valuateur;

    explicit algebre_litterale(const tpen_BDD_fichier& chart);

    tpen_BDD_fichier& chart() const { return *graphe; }
    bddpp_manager* man() const;
    int nb_etapes() const { return static_cast<int>(x_etapes.size()); }
    int x(int s) const { return x_etapes[s]; }

    etapes etapes_vides() const { return {}; }
    transitions transitions_vides() const { return {}; }
    etapes de_ensemble(const std::set<int>& S) const { return S; }
    evenements evenements_vides() const { return {}; }
    const etapes& toutes_etapes() const { return toutes_e; }
    const transitions& toutes_transitions() const { return toutes_t; }
    const etapes& pre(int t) const { return pres[t]; }
    const etapes& post(int t) const { return posts[t]; }
    const transitions& rivaux(int t) const { return rivales[t]; }
    bool gardee(int t) const { return est_gardee[t] != 0; }
    const transitions& gardees() const { return gardees_t; }
    const transitions& aval_de(int s) const { return avals[s]; }

    etapes par_re(const evenements& E) const;
    etapes par_fe(const evenements& E) const;
    evenements evenements_de(const etapes& R, const etapes& F) const;
    const std::set<int>& variables(const evenements& E) const { return E; }

    transitions receptives(const valuateur& V) const { return de_cond(V, 0); }
    transitions non_receptives(const valuateur& V) const { return de_cond(V, 1); }
    transitions indecises(const valuateur& V) const { return de_cond(V, 2); }
    bdd entrees(const valuateur& V, int t) const { return V.bdd_entrees(t); }
    // The variables of E take valeur in V, in increasing order.
    void apprend(valuateur& V, const evenements& E, bool valeur) const;

    valuateur nouvelle_valuation() const { return valuateur(*graphe); }
    std::vector<std::pair<int, int>> impulsions(int j) const;
    bdd condition_action(int j, int k) const;

private:
    transitions de_cond(const valuateur& V, int c) const;

    tpen_BDD_fichier* graphe;
    std::vector<int> x_etapes, re, fe;
    std::vector<std::set<int>> pres, posts, rivales, avals;
    std::vector<char> est_gardee;
    std::set<int> toutes_e, toutes_t, gardees_t;
};

#endif
