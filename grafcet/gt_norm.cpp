// Chart elements, the construction of a chart by the reader, and its queries.
#include "gt_norm.h"
#include "kelm_reporter.h"

#include <algorithm>

// Both fields default to "?", the same text that nom_input and nom_output return for an index
// outside the tables.
gt_declaration_variables::gt_declaration_variables() : type_variable("?"), nom_variable("?") {}

gt_declaration_variables::gt_declaration_variables(const String& typev, const String& nom)
    : type_variable(typev), nom_variable(nom)
{
}

// Default action: qualifier ACTION_VIDE, which convert_qualificatif renders as "VIDE", an output
// index of -1 that lies below every valid index, and the condition "1".
tpen_action::tpen_action() : qualificatif(ACTION_VIDE), ident_output(-1), condition("1") {}

tpen_action::tpen_action(int ident_output, int qualificatif, const String& condition)
    : qualificatif(qualificatif), ident_output(ident_output), condition(condition)
{
}

String tpen_action::convert_qualificatif() const
{
    // Indexed by code minus ACTION_N, so ACTION_SD (7) reads entry 6, "SD"; the range check below
    // keeps ACTION_VIDE (10), zero and negative codes from indexing past either end.
    static const char* const letters[] = {"N", "R", "S", "P", "L", "D", "SD", "DS", "SL"};
    if (qualificatif < ACTION_N || qualificatif > ACTION_SL)
        return "VIDE";
    return letters[qualificatif - ACTION_N];
}

tpen_etape::tpen_etape() : type(ETAPE_NS), x(0), y(0) {}

// The name is the number in decimal, so 12 gives "12"; a null actions pointer leaves the list
// empty.
tpen_etape::tpen_etape(int type, int number, int x, int y, const std::list<tpen_action>* actions)
    : type(type), x(x), y(y), nom(std::to_string(number))
{
    if (actions)
        this->actions = *actions;
}

String tpen_etape::convert_type() const
{
    // Indexed by code minus ETAPE_IS, so ETAPE_EIS (7) reads entry 6, "EIS"; an unknown code
    // yields "NS" like ETAPE_NS itself, so the text alone cannot tell them apart.
    static const char* const texts[] = {"IS", "NS", "MS", "BMS", "EMS", "ES", "EIS", "SES", "SEIS"};
    if (type < ETAPE_IS || type > ETAPE_SEIS)
        return "NS";
    return texts[type - ETAPE_IS];
}

tpen_transition::tpen_transition() : x(0), y(0), numero(0) {}

tpe_transition::tpe_transition() : numero(0), x(0), y(0) {}

tpe_transition::tpe_transition(int numero, int x, int y, const std::list<int>& liste_pre,
                               const std::list<int>& liste_post, const String& receptivite)
    : numero(numero), x(x), y(y), receptivite(receptivite), liste_pre(liste_pre), liste_post(liste_post)
{
}

lien_graphique_elem::lien_graphique_elem() : kind(LIEN_ETAPE), sens(SENS_DEPUIS), ident(-1) {}

// The sens given here is overwritten when a lien_graphique copies the branch; a null graphique
// leaves coords empty, and then first_x and first_y both return 0.
lien_graphique_elem::lien_graphique_elem(int kind, int sens, int ident, const tpe_graphique* graphique)
    : kind(kind), sens(sens), ident(ident)
{
    if (graphique)
        coords = graphique->coords;
}

long lien_graphique_elem::first_x() const
{
    return coords.empty() ? 0 : coords.front();
}

// The coordinates alternate x, y, so the first y is the second element; a list of fewer than two
// gives 0.
long lien_graphique_elem::first_y() const
{
    if (coords.size() < 2)
        return 0;
    return *std::next(coords.begin());
}

lien_graphique::lien_graphique() : type(LIEN_DIVERGENCE) {}

lien_graphique::lien_graphique(int type, const std::list<lien_graphique_elem>* branches) : type(type)
{
    if (branches)
        sousliens = *branches;
    // A convergence goes from the steps to the transition, a divergence from the
    // transition to the steps.
    for (lien_graphique_elem& branche : sousliens) {
        // Traced: convergence with a transition branch gives true == true, SENS_VERS; convergence
        // with a step branch gives SENS_DEPUIS; divergence with a transition branch gives false ==
        // true, SENS_DEPUIS; divergence with a step branch gives false == false, SENS_VERS.
        bool vers_transition = (type == LIEN_CONVERGENCE) == (branche.kind == LIEN_TRANSITION);
        branche.sens = vers_transition ? SENS_VERS : SENS_DEPUIS;
    }
}

long lien_graphique::mon_x() const
{
    if (sousliens.empty())
        return 536870912;
    // The midpoint of the smallest and largest first x, truncated toward zero: first x values 10,
    // 40, 25 give (40 + 10) / 2 = 25, and -3, 0 give -1.
    long lo = sousliens.front().first_x();
    long hi = lo;
    for (const lien_graphique_elem& branche : sousliens) {
        lo = std::min(lo, branche.first_x());
        hi = std::max(hi, branche.first_x());
    }
    // The sum of two large coordinates does not fit a long.
    return static_cast<long>((static_cast<__int128>(hi) + lo) / 2);
}

long lien_graphique::mon_y() const
{
    // Step branches are skipped and each transition branch overwrites y, so the last one in list
    // order wins; a transition branch with fewer than two coordinates sets 0.
    long y = 0;
    for (const lien_graphique_elem& branche : sousliens)
        if (branche.kind == LIEN_TRANSITION)
            y = branche.first_y();
    return y;
}

long lien_graphique::ma_largeur() const
{
    if (sousliens.empty())
        return 0;
    long lo = sousliens.front().first_x();
    long hi = lo;
    for (const lien_graphique_elem& branche : sousliens) {
        lo = std::min(lo, branche.first_x());
        hi = std::max(hi, branche.first_x());
    }
    // For first x values 10, 40, 25 this is 40 - 10 = 30; a single branch gives 0.
    return hi - lo;
}

// Each null pointer leaves its member empty; the lists are copied into vectors so that the queries
// below index them directly.
tpen_fichier::tpen_fichier(const String* nom_module, const std::list<gt_declaration_variables>* inputs,
                           const std::list<gt_declaration_variables>* outputs)
{
    if (nom_module)
        this->nom_module = *nom_module;
    if (inputs)
        this->inputs.assign(inputs->begin(), inputs->end());
    if (outputs)
        this->outputs.assign(outputs->begin(), outputs->end());
}

// Clearing first lets a second call replace the steps. This must run before parse_body, because
// the linking step reads nbr_etapes() and writes into the steps' transition sets.
void tpen_fichier::parse_etapes(const std::list<tpen_etape>* etapes)
{
    this->etapes.clear();
    if (etapes)
        this->etapes.assign(etapes->begin(), etapes->end());
}

void tpen_fichier::parse_body(const std::list<tpe_transition>* transitions, const std::list<lien_graphique>* liens,
                              const std::list<String>* assertions)
{
    this->assertions.clear();
    if (assertions)
        this->assertions.assign(assertions->begin(), assertions->end());
    // The table must exist before the linking, which indexes this->transitions[i] and stops once i
    // reaches nbr_transitions().
    normalise_table_transitions(transitions);
    normalise_liens_etape_transition(transitions);
    this->liens.clear();
    if (liens)
        this->liens.assign(liens->begin(), liens->end());
}

// Only number, position and receptivity are copied here; the step sets are filled by
// normalise_liens_etape_transition. A null list leaves the table empty.
void tpen_fichier::normalise_table_transitions(const std::list<tpe_transition>* transitions)
{
    this->transitions.clear();
    if (!transitions)
        return;
    for (const tpe_transition& record : *transitions) {
        tpen_transition t;
        t.receptivite = record.receptivite;
        t.x = record.x;
        t.y = record.y;
        t.numero = record.numero;
        this->transitions.push_back(t);
    }
}

// Pairs the i-th record with the i-th table entry and records each in-range link on both sides.
// Example with three steps and liste_pre 0, 5, 0: etapes_pre becomes {0}, step 0 gains i in
// transitions_post, and etapes_hors_table receives 5. A repeat of an out-of-range value would be
// pushed twice.
void tpen_fichier::normalise_liens_etape_transition(const std::list<tpe_transition>* transitions)
{
    if (!transitions)
        return;
    int i = 0;
    for (const tpe_transition& record : *transitions) {
        if (i >= nbr_transitions())
            break;
        // Step numbers outside the step table are kept apart for the checks.
        for (int a : record.liste_pre) {
            if (a >= 0 && a < nbr_etapes()) {
                this->transitions[i].etapes_pre.insert(a);
                etapes[a].transitions_post.insert(i);
            } else {
                this->transitions[i].etapes_hors_table.push_back(a);
            }
        }
        for (int a : record.liste_post) {
            if (a >= 0 && a < nbr_etapes()) {
                this->transitions[i].etapes_post.insert(a);
                etapes[a].transitions_pre.insert(i);
            } else {
                this->transitions[i].etapes_hors_table.push_back(a);
            }
        }
        ++i;
    }
}

String tpen_fichier::nom_input(int i) const
{
    if (i < 0 || i >= nbr_inputs()) {
        // The complaint goes through report_diagnostic and "?" is returned, the same text as the
        // default declaration's name.
        report_diagnostic("PROBLEME DANS L'UTILISATION DE 'nom_input()':\nAUCUNE VARIABLE DE CE TYPE");
        return "?";
    }
    return inputs[i].nom();
}

String tpen_fichier::nom_output(int i) const
{
    if (i < 0 || i >= nbr_outputs()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE 'nom_output()':\nIDENT HORS LIMITE");
        return "?";
    }
    return outputs[i].nom();
}

String tpen_fichier::type_output(int i) const
{
    if (i < 0 || i >= nbr_outputs()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE 'type_output()':\nIDENT HORS LIMITE");
        return "?";
    }
    return outputs[i].typev();
}

std::list<String> tpen_fichier::liste_outputs_impulsionnelles() const
{
    // The type must equal "event" exactly; names come out in declaration order.
    std::list<String> names;
    for (const gt_declaration_variables& output : outputs)
        if (output.typev() == "event")
            names.push_back(output.nom());
    return names;
}

String tpen_fichier::nom_etape(int i) const
{
    // Unlike the input and output queries, a bad step index yields an empty name.
    if (i < 0 || i >= nbr_etapes()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE 'nom_etape()':\nIDENT " + std::to_string(i) + " DEMANDE");
        return "";
    }
    return etapes[i].nom;
}

// Returns 1 for IS, EIS and SEIS steps and 0 otherwise; an index outside the table also gives 0,
// without any diagnostic.
int tpen_fichier::etape_initiale(int i) const
{
    if (i < 0 || i >= nbr_etapes())
        return 0;
    int type = etapes[i].type;
    return type == ETAPE_IS || type == ETAPE_EIS || type == ETAPE_SEIS;
}

int tpen_fichier::num_grafcet_transition(int i) const
{
    // The neutral value here is -1.
    if (i < 0 || i >= nbr_transitions()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE 'num_grafcet_transition()':\nIDENT " + std::to_string(i) +
                          " DEMANDE");
        return -1;
    }
    return transitions[i].numero;
}

String tpen_fichier::assertion_textuelle(int i) const
{
    // An index outside the table gives "1" silently.
    if (i < 0 || i >= nbr_assertions())
        return "1";
    return assertions[i];
}

int tpen_fichier::nbr_actions(int s) const
{
    if (s < 0 || s >= nbr_etapes()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE `nbr_actions()':\nIDENT ETAPE " + std::to_string(s) +
                          " DEMANDE");
        return 0;
    }
    return static_cast<int>(etapes[s].actions.size());
}

// Both failures return 0, which is also a valid output index, so only the diagnostic distinguishes
// an error. The k-th action is reached by walking the list, in time linear in k.
int tpen_fichier::ident_output(int s, int k) const
{
    if (s < 0 || s >= nbr_etapes()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE `ident_output(int,int)':\nIDENT ETAPE " + std::to_string(s) +
                          " DEMANDE");
        return 0;
    }
    const std::list<tpen_action>& actions = etapes[s].actions;
    if (k < 0 || k >= static_cast<int>(actions.size())) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE `ident_output(int,int)':\nIDENT ACTION " + std::to_string(k) +
                          " DEMANDE");
        return 0;
    }
    return std::next(actions.begin(), k)->ident_output;
}

std::set<int> tpen_fichier::ens_ident_etapes() const
{
    std::set<int> result;
    // Indices ascend, so the end() hint places each one at once; the result is {0, ...,
    // nbr_etapes() - 1}.
    for (int s = 0; s < nbr_etapes(); ++s)
        result.insert(result.end(), s);
    return result;
}

std::set<int> tpen_fichier::ens_ident_transitions() const
{
    std::set<int> result;
    for (int t = 0; t < nbr_transitions(); ++t)
        result.insert(result.end(), t);
    return result;
}

// The four neighbourhood queries answer an empty set for an index outside the
// tables instead of reading past them.
std::set<int> tpen_fichier::ens_ident_pre_transition(int t) const
{
    if (t < 0 || t >= nbr_transitions())
        return {};
    return transitions[t].etapes_pre;
}

std::set<int> tpen_fichier::ens_ident_post_transition(int t) const
{
    if (t < 0 || t >= nbr_transitions())
        return {};
    return transitions[t].etapes_post;
}

std::set<int> tpen_fichier::ens_ident_pre_etape(int s) const
{
    // Also empty when the chart has no transition at all, whatever the step's own sets hold.
    if (s < 0 || s >= nbr_etapes() || transitions.empty())
        return {};
    return etapes[s].transitions_pre;
}

std::set<int> tpen_fichier::ens_ident_post_etape(int s) const
{
    if (s < 0 || s >= nbr_etapes() || transitions.empty())
        return {};
    return etapes[s].transitions_post;
}

// The union of the upstream steps of every transition in T; indices in T outside the table add
// nothing.
std::set<int> tpen_fichier::ens_ident_pre_ens_transitions(const std::set<int>& T) const
{
    std::set<int> result;
    for (int t : T) {
        std::set<int> pre = ens_ident_pre_transition(t);
        result.insert(pre.begin(), pre.end());
    }
    return result;
}

std::set<int> tpen_fichier::ens_ident_post_ens_transitions(const std::set<int>& T) const
{
    std::set<int> result;
    for (int t : T) {
        std::set<int> post = ens_ident_post_transition(t);
        result.insert(post.begin(), post.end());
    }
    return result;
}

namespace {

std::set<int> difference(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> result;
    // std::set_difference needs sorted inputs, which std::set iteration supplies.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

} // namespace

// Example: steps {0, 1, 2}, t0 upstream {0}, t1 upstream {1}, T = {0}. The other transitions are
// {1} with upstream {1}, so the result is {0, 2}; step 2, which has no downstream transition, is
// always kept.
std::set<int> tpen_fichier::ens_ident_pre_tilde_ens_transitions(const std::set<int>& T) const
{
    std::set<int> others = difference(ens_ident_transitions(), T);
    return difference(ens_ident_etapes(), ens_ident_pre_ens_transitions(others));
}

// The same complement on the downstream side: a step that no transition reaches is always kept.
std::set<int> tpen_fichier::ens_ident_post_tilde_ens_transitions(const std::set<int>& T) const
{
    std::set<int> others = difference(ens_ident_transitions(), T);
    return difference(ens_ident_etapes(), ens_ident_post_ens_transitions(others));
}

// The result contains t itself whenever t has an upstream step. Example: t0 upstream {0}, step 0
// downstream {0, 2}, giving {0, 2}.
std::set<int> tpen_fichier::ens_ident_post_pre_transitions(int t) const
{
    std::set<int> result;
    for (int s : ens_ident_pre_transition(t)) {
        std::set<int> post = ens_ident_post_etape(s);
        result.insert(post.begin(), post.end());
    }
    return result;
}

// An index present in both sets appears once.
std::set<int> tpen_fichier::ens_var_internes() const
{
    std::set<int> result = conditions_internes;
    result.insert(evenements_internes.begin(), evenements_internes.end());
    return result;
}
