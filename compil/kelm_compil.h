// The chart prepared for compilation: its BDD form (every variable of the
// chart in one manager, the receptivities and assertions as BDDs), the check
// that alternative divergences are exclusive, and the symbolic stability
// search that computes one reaction of the chart for all inputs at once.
#ifndef KELM_COMPIL_H
#define KELM_COMPIL_H

#include "bddpp.h"
#include "gt_norm.h"
#include "kelm_valuation.h"

#include <list>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

// An expression of which the reader reads only the beginning.
struct texte_ignore {
    // The text as written.
    String expression;
    // The part read, without the blanks around it.
    String lu;
    // The rest, from the first token that cannot continue the expression.
    String ignore;
};

// The BDD form of a chart, which it holds (the chart's transformations are
// thus the form's). Variables, in this order (their index is their creation
// number): per input, its name and, for a "bool" input, name + "_pre_"; then
// per step s, REs, FEs, Xs and RTLs.
class tpen_BDD_fichier {
public:
    // Builds the manager, the receptivities and the assertions of the chart
    // (an empty chart when source is null), which must outlive the form; a
    // text that does not parse ends the process. The manager computes under
    // policy, and so do the managers of the automata made from the chart.
    explicit tpen_BDD_fichier(tpen_fichier* source, const bdd_policy& policy = bdd_policy());
    // The same for a chart that the form owns.
    explicit tpen_BDD_fichier(std::unique_ptr<tpen_fichier> chart, const bdd_policy& policy = bdd_policy());
    ~tpen_BDD_fichier();
    tpen_BDD_fichier(const tpen_BDD_fichier&) = delete;
    tpen_BDD_fichier& operator=(const tpen_BDD_fichier&) = delete;

    const tpen_fichier& chart() const { return *source; }
    tpen_fichier& chart() { return *source; }

    // Every transition becomes guarded (-step).
    void force_garde_transitions();
    // Guard flag of t; 0 out of range.
    int transition_gardee(int t) const;

    int nombre_variables() const;
    String nom_variable(int i) const;
    bdd bdd_variable(int i) const;
    bddpp_manager* man() const { return manager.get(); }

    bdd bdd_receptivite_transition(int t) const;
    // Conjunction of all assertions; 1 without assertion.
    bdd bdd_assertion_generale() const { return assertion_generale; }
    // Assertion i as parsed; the constant 1 out of range.
    bdd bdd_assertion(int i) const;

    // The variables of the inputs (conditions: bool inputs; events), and the
    // chart's own (conditions: the "_pre_" of the bool inputs, and per step
    // RE, FE, X and RTL; events: RE and FE).
    const std::set<int>& ens_conditions_externes() const { return conditions_externes; }
    const std::set<int>& ens_evenements_externes() const { return evenements_externes; }
    const std::set<int>& ens_conditions_internes() const { return conditions_internes; }
    const std::set<int>& ens_evenements_internes() const { return evenements_internes; }
    std::set<int> ens_var_internes() const;

    // Variable indices of REs, FEs and Xs for step s.
    int ident_garde_RE_etape(int s) const;
    int ident_garde_FE_etape(int s) const;
    int ident_cond_X_etape(int s) const;
    // Steps whose RE (FE) variable lies in V.
    std::set<int> ens_ident_etape_by_RE(const std::set<int>& V) const;
    std::set<int> ens_ident_etape_by_FE(const std::set<int>& V) const;
    // FE variables of the steps downstream of t.
    std::set<int> ens_ident_FEk_post_transition(int t) const;

    // Condition of the k-th action of step s; a text that does not parse ends
    // the process.
    bdd bdd_cond_action(int s, int k);

    // Text of f by Shannon expansion ("a and b or not a"); mode 1 writes the
    // constants as "tick" and "not tick".
    String bddtoString(const bdd& f, int mode, const String& prefix, const String& suffix) const;

    // One line per pair of downstream transitions of a step that can fire
    // together; empty when every alternative divergence is exclusive.
    String check_interpreted_parallelism() const;

    // (name, expression text) for each name that is no variable of the chart,
    // met while parsing receptivities, assertions and action conditions; each
    // pair is listed once. The pairs not yet taken are handed out and marked
    // as taken, so a caller reports each pair once.
    std::vector<std::pair<String, String>> noms_inconnus_a_signaler();
    // The receptivities, assertions and action conditions whose end the
    // reader ignores, each text once, in that order.
    const std::vector<texte_ignore>& textes_ignores() const { return ignores; }
    // The unguarded receptivities that read as 1 because they contain "=1"
    // within other text, each text once.
    const std::vector<String>& receptivites_lues_un() const { return lues_un; }

private:
    void cree_bdd_manager(const bdd_policy& policy);
    void cree_table_bdd_recept();
    void cree_table_bdd_assertions();
    // Parses text; on a refusal ends the process with the message built from
    // text by message_of.
    bdd parse_or_die(const String& text, String (*message_of)(const String&));
    void note_noms_inconnus(const String& text);
    void note_texte_ignore(const String& text);
    String ecrit_cofacteur(const bdd& g, int mode, const String& prefix, const String& suffix) const;
    // Index of the variable prefix + name of step s; ends the process for a
    // step outside the table.
    int ident_evenement_etape(int s, const char* prefix, const char* query) const;

    // The chart when the form owns it, or the empty chart.
    std::unique_ptr<tpen_fichier> owned_chart;
    tpen_fichier* source;
    std::set<int> conditions_externes;
    std::set<int> evenements_externes;
    std::set<int> conditions_internes;
    std::set<int> evenements_internes;
    // Declared before the handles so that it is destroyed after every one.
    std::unique_ptr<bddpp_manager> manager;
    std::vector<bdd> table_assertions;
    bdd assertion_generale;
    std::vector<bdd> table_receptivites;
    std::vector<int> gardes;
    std::vector<std::pair<String, String>> noms_inconnus;
    size_t noms_inconnus_signales = 0;
    std::vector<texte_ignore> ignores;
    std::vector<String> lues_un;
};

// One evolution of the chart within one reaction: from the situation initial,
// under the input condition cond, to the stable situation final, emitting each
// impulse output o under actions[o].
class trans_instantanee {
public:
    trans_instantanee() = default;
    // actions holds one condition per output of the chart.
    trans_instantanee(const std::set<int>& initial, const std::set<int>& final, const bdd* actions, const bdd& cond,
                      tpen_BDD_fichier* chart);

    std::set<int> initial;
    std::set<int> final;
    std::vector<bdd> actions;
    bdd cond;
    tpen_BDD_fichier* chart = nullptr;
};

std::ostream& operator<<(std::ostream& out, const trans_instantanee& evolution);

// One evolution as the search finds it, from its starting situation, with
// the sets of the search's algebra.
template <class S> struct evolution_trouvee {
    S final;
    bdd cond;
    // One condition per output of the chart.
    std::vector<bdd> actions;
};

// Results of PFI_symbolique.
enum {
    PFI_STABLE = 0,
    PFI_CYCLE = 1,
    PFI_INDETERMINISME = 2,
    // The search gave up: more cases than it was allowed.
    PFI_ABANDON = 3
};

// One reaction of the chart from the situation X0, for every input valuation:
// evolutions receives one record per case, in the order the cases conclude.
// Returns PFI_CYCLE with the transitions that would fire twice in culprits,
// PFI_INDETERMINISME with the transitions neither fired nor blocked, else
// PFI_STABLE. With explain, the trace of the search goes to trace.
int PFI_symbolique(tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp0,
                   const std::set<int>& Eca0, std::list<trans_instantanee>* evolutions, std::set<int>* culprits,
                   bool explain, std::ostream& trace);

// What becomes of a case of the search that ends in a cycle or an
// undeterminism under the input condition K (a cube). Inputs that the
// assertions forbid never come: a case whose inputs are all forbidden is
// dropped (ECHEC_INTERDIT); a case whose inputs are only partly forbidden is
// searched again from the start of the reaction for its allowed inputs, one
// case per cube of permis, the disjoint cubes that make up K and the
// assertions (ECHEC_EN_PARTIE_INTERDIT); a case whose inputs are all allowed
// fails the search (ECHEC_AVERE). Cubes, because the restriction of the
// receptivities by a condition that is no cube loses what they say on part
// of it. With trace, a dropped or resumed case is traced there.
enum verdict_echec {
    ECHEC_AVERE,
    ECHEC_INTERDIT,
    ECHEC_EN_PARTIE_INTERDIT
};
verdict_echec juge_cas_en_echec(tpen_BDD_fichier& chart, const bdd& K, std::vector<bdd>& permis,
                              std::ostream* trace);

// The failing case of a search that fails from X0 (no event known at the
// start, as the reachable compilation searches): its result and culprits, its
// input condition (allowed by the assertions), and the transitions it fired
// level after level from the start of the reaction, ending for a cycle with
// the level that would fire the culprits again. resultat is PFI_STABLE when
// the search does not fail.
struct tpe_lieu_echec {
    int resultat = PFI_STABLE;
    std::set<int> culprits;
    bdd cond;
    std::vector<std::set<int>> niveaux;
};
tpe_lieu_echec PFI_localise_echec(tpen_BDD_fichier& chart, const std::set<int>& X0);

// " soit {X<name>,X<name>}" for a set of steps.
void affiche_ens_nom_etapes(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& etapes);
// " soit {<name>,<name>}" for a set of variables.
void affiche_ens_nom_event(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& variables);
// " soit {t<number>,t<number>}" for a set of transitions.
void affiche_ens_num_grafcet_trans(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& transitions);

#endif
