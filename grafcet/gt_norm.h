// The chart model: one GRAFCET chart as read from a .gt file, its queries, its
// checks and its dump. Every element is identified by its index in its section
// of the file; step names and transition numbers only label them.
#ifndef KELM_GT_NORM_H
#define KELM_GT_NORM_H

#include "Stringpp.h"

#include <list>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

// One declared input or output.
class gt_declaration_variables {
public:
    gt_declaration_variables();
    gt_declaration_variables(const String& typev, const String& nom);

    // "bool" or "event" as declared.
    String typev() const { return type_variable; }
    // The name without its double quotes.
    String nom() const { return nom_variable; }

private:
    String type_variable;
    String nom_variable;
};

// Action qualifier codes.
enum {
    ACTION_N = 1,
    ACTION_R = 2,
    ACTION_S = 3,
    ACTION_P = 4,
    ACTION_L = 5,
    ACTION_D = 6,
    ACTION_SD = 7,
    ACTION_DS = 8,
    ACTION_SL = 9,
    ACTION_VIDE = 10
};

// One action of a step: an output emitted under a condition.
struct tpen_action {
    tpen_action();
    tpen_action(int ident_output, int qualificatif, const String& condition);

    // Letters of the qualifier ("N", "P", ...), "VIDE" for an unknown code.
    String convert_qualificatif() const;

    int qualificatif;
    // Index of the output in the output declarations.
    int ident_output;
    // Boolean expression text.
    String condition;
    // The qualifier as written when the reader does not handle it (it then
    // reads the action as N); absent for N and P.
    std::optional<String> qualificatif_non_traite;
};

// Step type codes.
enum {
    ETAPE_IS = 1,
    ETAPE_NS = 2,
    ETAPE_MS = 3,
    ETAPE_BMS = 4,
    ETAPE_EMS = 5,
    ETAPE_ES = 6,
    ETAPE_EIS = 7,
    ETAPE_SES = 8,
    ETAPE_SEIS = 9
};

// One step.
struct tpen_etape {
    tpen_etape();
    // The name is the number in decimal; actions may be null (no action).
    tpen_etape(int type, int number, int x, int y, const std::list<tpen_action>* actions);

    // "IS", "NS", ... for the type code; "NS" for an unknown code.
    String convert_type() const;

    int type;
    int x;
    int y;
    String nom;
    std::list<tpen_action> actions;
    // Transitions that have this step downstream (pre) or upstream (post).
    std::set<int> transitions_pre;
    std::set<int> transitions_post;
};

// One transition of the chart.
struct tpen_transition {
    tpen_transition();

    // Receptivity text; a colon separates a guard from its condition.
    String receptivite;
    int x;
    int y;
    // GRAFCET number as written; only names the transition.
    int numero;
    // Step indices upstream (pre) and downstream (post), all within the step table.
    std::set<int> etapes_pre;
    std::set<int> etapes_post;
    // Step indices listed after FR: or TO: that lie outside the step table, in
    // file order: they are left out of the two sets above.
    std::vector<int> etapes_hors_table;
};

// A transition as the reader collects it, before the steps are known: the step
// lists keep what was written, repeats and out-of-range values included.
struct tpe_transition {
    tpe_transition();
    tpe_transition(int numero, int x, int y, const std::list<int>& liste_pre, const std::list<int>& liste_post,
                   const String& receptivite);

    int numero;
    int x;
    int y;
    String receptivite;
    std::list<int> liste_pre;
    std::list<int> liste_post;
};

// A polyline x1, y1, x2, y2, ... in file order.
struct tpe_graphique {
    tpe_graphique() = default;
    explicit tpe_graphique(const std::list<long>& coords) : coords(coords) {}

    std::list<long> coords;
};

// Link branch kinds and directions.
enum {
    LIEN_ETAPE = 0,
    LIEN_TRANSITION = 1,
    SENS_VERS = 2,
    SENS_DEPUIS = 3
};

// One branch of a graphical link: a polyline touching a step or a transition.
struct lien_graphique_elem {
    lien_graphique_elem();
    lien_graphique_elem(int kind, int sens, int ident, const tpe_graphique* graphique);

    long first_x() const;
    long first_y() const;

    // LIEN_ETAPE or LIEN_TRANSITION.
    int kind;
    // SENS_VERS when the link leads to the element, SENS_DEPUIS when it leaves it.
    int sens;
    // Step or transition index as written.
    int ident;
    std::list<long> coords;
};

// Link types.
enum {
    LIEN_DIVERGENCE = 0,
    LIEN_CONVERGENCE = 1
};

// A convergence or divergence of the drawing.
struct lien_graphique {
    lien_graphique();
    // Copies the branches and sets their direction from the link type.
    lien_graphique(int type, const std::list<lien_graphique_elem>* branches);

    // Middle of the branches' first x; 536870912 without branch.
    long mon_x() const;
    // First y of the last transition branch; 0 without one.
    long mon_y() const;
    // Spread of the branches' first x; 0 without branch.
    long ma_largeur() const;

    int type;
    std::list<lien_graphique_elem> sousliens;
};

// The chart. A derived class (the BDD form) copies it and fills the four
// identifier sets, hence the protected members.
class tpen_fichier {
public:
    tpen_fichier() = default;
    tpen_fichier(const String* nom_module, const std::list<gt_declaration_variables>* inputs,
                 const std::list<gt_declaration_variables>* outputs);
    virtual ~tpen_fichier() = default;
    tpen_fichier(const tpen_fichier&) = default;
    tpen_fichier& operator=(const tpen_fichier&) = default;

    // Construction by the reader, in this order.
    void parse_etapes(const std::list<tpen_etape>* etapes);
    void parse_body(const std::list<tpe_transition>* transitions, const std::list<lien_graphique>* liens,
                    const std::list<String>* assertions);
    void normalise_table_transitions(const std::list<tpe_transition>* transitions);
    void normalise_liens_etape_transition(const std::list<tpe_transition>* transitions);

    String mon_nom_module() const { return nom_module; }
    int nbr_inputs() const { return static_cast<int>(inputs.size()); }
    int nbr_outputs() const { return static_cast<int>(outputs.size()); }
    int nbr_etapes() const { return static_cast<int>(etapes.size()); }
    int nbr_transitions() const { return static_cast<int>(transitions.size()); }
    int nbr_assertions() const { return static_cast<int>(assertions.size()); }
    int nbr_liens() const { return static_cast<int>(liens.size()); }
    const std::vector<gt_declaration_variables>& ma_table_inputs() const { return inputs; }
    const std::vector<gt_declaration_variables>& ma_table_outputs() const { return outputs; }
    const std::vector<tpen_etape>& ma_table_etapes() const { return etapes; }
    const std::vector<tpen_transition>& ma_table_transitions() const { return transitions; }
    const std::vector<lien_graphique>& ma_table_liens() const { return liens; }
    const std::vector<String>& ma_table_assertions() const { return assertions; }

    // Queries by index; out of range they write their complaint to standard
    // error and return a neutral value.
    String nom_input(int i) const;
    String nom_output(int i) const;
    String type_output(int i) const;
    std::list<String> liste_outputs_impulsionnelles() const;
    String nom_etape(int i) const;
    int etape_initiale(int i) const;
    int num_grafcet_transition(int i) const;
    String assertion_textuelle(int i) const;
    int nbr_actions(int s) const;
    int ident_output(int s, int k) const;

    // Set algebra on step and transition indices.
    std::set<int> ens_ident_etapes() const;
    std::set<int> ens_ident_transitions() const;
    std::set<int> ens_ident_pre_transition(int t) const;
    std::set<int> ens_ident_post_transition(int t) const;
    std::set<int> ens_ident_pre_etape(int s) const;
    std::set<int> ens_ident_post_etape(int s) const;
    std::set<int> ens_ident_pre_ens_transitions(const std::set<int>& T) const;
    std::set<int> ens_ident_post_ens_transitions(const std::set<int>& T) const;
    // Steps none of whose downstream transitions lies outside T.
    std::set<int> ens_ident_pre_tilde_ens_transitions(const std::set<int>& T) const;
    // Steps none of whose upstream transitions lies outside T.
    std::set<int> ens_ident_post_tilde_ens_transitions(const std::set<int>& T) const;
    // Transitions that share an upstream step with t.
    std::set<int> ens_ident_post_pre_transitions(int t) const;

    // BDD variable indices, filled by the BDD form.
    const std::set<int>& ens_conditions_externes() const { return conditions_externes; }
    const std::set<int>& ens_evenements_externes() const { return evenements_externes; }
    const std::set<int>& ens_conditions_internes() const { return conditions_internes; }
    const std::set<int>& ens_evenements_internes() const { return evenements_internes; }
    std::set<int> ens_var_internes() const;

    // Checks: each returns the first offender (empty or 0 when the chart passes)
    // and writes nothing.
    String verif_traitement_tout_type_etape_kelm() const;
    int verif_existence_etape_initiale() const;
    String verif_noms_identiques_etapes() const;
    String verif_non_existence_receptivite_vide() const;
    String verif_connexion_transition() const;
    String verif_aucune_superposition_transition(String& other) const;
    String verif_aucune_superposition_etape(String& other) const;
    String verif_aucune_superposition_etape_transition(String& other) const;
    // The first clash between names of inputs, outputs and the variables that
    // the compilation creates, as a phrase ("input \"a\" is declared twice").
    String verif_noms_entrees_sorties() const;
    // "t" + number of the first transition that lists a step index outside
    // the step table; index receives that index.
    String verif_etapes_des_transitions(int& index) const;
    // Name of the first step with an action on an output index outside the
    // output table; index receives that index.
    String verif_outputs_des_actions(int& index) const;
    // Name of the first step with an action whose qualifier the reader does
    // not handle; output receives the output's name, qualifier the qualifier.
    String verif_qualificatifs_actions(String& output, String& qualifier) const;

    // Makes every step visible as two outputs: its activity and its activation.
    void export_etapes();

    // Dump of the chart into the log.
    void put(std::ostream& out) const;

protected:
    std::vector<String> assertions;
    std::vector<gt_declaration_variables> inputs;
    std::vector<gt_declaration_variables> outputs;
    String nom_module;
    std::set<int> conditions_externes;
    std::set<int> evenements_externes;
    std::set<int> conditions_internes;
    std::set<int> evenements_internes;
    std::vector<tpen_etape> etapes;
    std::vector<tpen_transition> transitions;
    std::vector<lien_graphique> liens;

private:
    // "t" + GRAFCET number, the name of a transition in verdicts.
    String nom_transition(int t) const;
};

// "{" + the elements in increasing order separated by "," + "}".
String ensemble2S(const std::set<int>& ensemble);

std::ostream& operator<<(std::ostream& out, const gt_declaration_variables& declaration);
std::ostream& operator<<(std::ostream& out, const tpen_action& action);
std::ostream& operator<<(std::ostream& out, const tpe_graphique& graphique);
std::ostream& operator<<(std::ostream& out, const lien_graphique_elem& branche);
std::ostream& operator<<(std::ostream& out, const lien_graphique& lien);

#endif
