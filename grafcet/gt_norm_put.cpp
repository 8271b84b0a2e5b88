// The dump of a chart into the log, and the printers of its elements.
#include "gt_norm.h"

// A comma goes before every element except the first, since text is longer than "{" only once an
// element is written. The set iterates in ascending order, so {5,2} prints "{2,5}" and an empty
// set prints "{}".
String ensemble2S(const std::set<int>& ensemble)
{
    String text = "{";
    for (int e : ensemble) {
        if (text.size() > 1)
            text += ",";
        text += std::to_string(e);
    }
    return text + "}";
}

std::ostream& operator<<(std::ostream& out, const gt_declaration_variables& declaration)
{
    return out << declaration.nom() << " : " << declaration.typev();
}

std::ostream& operator<<(std::ostream& out, const tpen_action& action)
{
    return out << action.ident_output << " " << action.qualificatif << " " << action.condition;
}

// Prints the coordinate values in parentheses, separated by ", ". It ends with endl, so each
// branch printed by the operators below finishes its own line.
std::ostream& operator<<(std::ostream& out, const tpe_graphique& graphique)
{
    out << "(";
    const char* separator = "";
    for (long value : graphique.coords) {
        out << separator << value;
        separator = ", ";
    }
    return out << ")" << std::endl;
}

// Only LIEN_TRANSITION is printed as a transition; any other kind is printed as a step. The
// direction word depends on whether sens is SENS_VERS.
std::ostream& operator<<(std::ostream& out, const lien_graphique_elem& branche)
{
    if (branche.kind == LIEN_TRANSITION)
        out << (branche.sens == SENS_VERS ? "to transition: " : "from transition: ");
    else
        out << (branche.sens == SENS_VERS ? "to step: " : "from step: ");
    return out << branche.ident << " : " << tpe_graphique(branche.coords);
}

// Prints the link's x, y and width, then its type, then its branches in parentheses. Any type
// other than LIEN_CONVERGENCE is shown as DIVERGENCE.
std::ostream& operator<<(std::ostream& out, const lien_graphique& lien)
{
    out << lien.mon_x() << " " << lien.mon_y() << " " << lien.ma_largeur() << " ";
    out << (lien.type == LIEN_CONVERGENCE ? "CONVERGENCE " : "DIVERGENCE ") << " (";
    const char* separator = "";
    for (const lien_graphique_elem& branche : lien.sousliens) {
        out << separator << branche;
        separator = ", ";
    }
    return out << ")";
}

namespace {

// Writes the count, the table title and the column header, then one row per declaration numbered
// from 0 in table order, followed by a blank line.
void put_declarations(std::ostream& out, const char* count_title, const char* table_title,
                      const std::vector<gt_declaration_variables>& declarations)
{
    out << count_title << declarations.size() << std::endl << std::endl;
    out << table_title << std::endl;
    out << "  n  variables : type" << std::endl;
    for (size_t i = 0; i < declarations.size(); ++i)
        out << "  " << i << " " << declarations[i] << std::endl;
    out << std::endl;
}

} // namespace

// Dumps the chart in a fixed order: module name, inputs, outputs, assertions, steps, transitions,
// the four identifier sets, then links. Each section is followed by blank lines.
void tpen_fichier::put(std::ostream& out) const
{
    out << "  NOM MODULE : " << nom_module << std::endl << std::endl;
    put_declarations(out, "  NB INPUTS : ", "  TABLE DES INPUTS", inputs);
    put_declarations(out, "  NB OUTPUTS : ", "  TABLE DES OUTPUTS", outputs);

    out << "  NB ASSERTIONS : " << nbr_assertions() << std::endl << std::endl;
    out << "  TABLE DES ASSERTIONS" << std::endl;
    out << "  n  bdd " << std::endl;
    for (int k = 0; k < nbr_assertions(); ++k)
        out << "  " << k << " " << assertions[k] << std::endl;
    out << std::endl;

    out << "  NB ETAPES : " << nbr_etapes() << std::endl << std::endl;
    out << "  TABLE DES ETAPES " << std::endl;
    out << "  n   type        nom    actions associees  transitions associees" << std::endl;
    for (int i = 0; i < nbr_etapes(); ++i) {
        const tpen_etape& etape = etapes[i];
        // A step row shows its table index, type and name, its actions in parentheses, then the
        // sets of upstream (PRE) and downstream (POST) transitions.
        out << "  " << i << " " << etape.convert_type() << " " << etape.nom << " (";
        const char* separator = "";
        for (const tpen_action& action : etape.actions) {
            out << separator << action;
            separator = ", ";
        }
        out << ")  PRE=" << ensemble2S(etape.transitions_pre) << "  POST=" << ensemble2S(etape.transitions_post)
            << std::endl;
    }
    out << std::endl;

    out << "  NB TRANSITIONS : " << nbr_transitions() << std::endl << std::endl;
    out << "  TABLE DES TRANSITIONS" << std::endl;
    out << "  n nom gardee receptivite   etapes associees" << std::endl;
    for (int k = 0; k < nbr_transitions(); ++k) {
        const tpen_transition& transition = transitions[k];
        // The table index comes first, then the transition's own numero, so row 0 may carry numero
        // 4. The receptivity is quoted so that an empty one stays visible as "".
        out << "  " << k << " " << transition.numero << " \"" << transition.receptivite << "\" "
            << "  PRE=" << ensemble2S(transition.etapes_pre) << "  POST=" << ensemble2S(transition.etapes_post)
            << std::endl;
    }
    out << std::endl;

    // Pairs each title with a pointer to its set so that all four sets print through one loop, in
    // this order.
    const std::pair<const char*, const std::set<int>*> ensembles[] = {
        {" ENSEMBLE DES IDENTIFICATEURS DES CONDITIONS EXTERNES", &conditions_externes},
        {" ENSEMBLE DES IDENTIFICATEURS DES EVENEMENTS EXTERNES", &evenements_externes},
        {" ENSEMBLE DES IDENTIFICATEURS DES CONDITIONS INTERNES", &conditions_internes},
        {" ENSEMBLE DES IDENTIFICATEURS DES EVENEMENTS INTERNES", &evenements_internes},
    };
    for (const auto& ensemble : ensembles)
        out << ensemble.first << std::endl << ensemble2S(*ensemble.second) << std::endl << std::endl;
    out << std::endl;

    out << "LIENS GRAPHIQUES " << nbr_liens() << std::endl;
    for (const lien_graphique& lien : liens)
        out << lien << std::endl;
}
