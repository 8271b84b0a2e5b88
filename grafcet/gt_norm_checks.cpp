// Chart checks run before compilation, and the export of steps as outputs.
#include "gt_norm.h"

#include <map>

// Builds the label that the checks below use for a transition: "t" followed by its numero, so
// numero 12 gives "t12". The argument is an index into the transition table, not a numero.
String tpen_fichier::nom_transition(int t) const
{
    return "t" + std::to_string(transitions[t].numero);
}

// Returns the label of the first step, in table order, whose type is one of the seven macro or
// encapsulated kinds. It returns an empty string when every step has another type, so an empty
// result means the chart passed this check.
String tpen_fichier::verif_traitement_tout_type_etape_kelm() const
{
    for (const tpen_etape& etape : etapes) {
        switch (etape.type) {
        case ETAPE_MS:
            return "Macro Step";
        case ETAPE_BMS:
            return "Begin Macro Step";
        case ETAPE_EMS:
            return "End Macro Step";
        case ETAPE_ES:
            return "Encapsulated Step";
        case ETAPE_EIS:
            return "Encapsulated Initial Step";
        case ETAPE_SES:
            return "Start Encapsulated Step";
        case ETAPE_SEIS:
            return "Start Encapsulated Initial Step";
        default:
            break;
        }
    }
    return "";
}

// Returns 1 as soon as etape_initiale accepts some step index. It returns 0 for a chart without
// steps or without an initial step.
int tpen_fichier::verif_existence_etape_initiale() const
{
    for (int s = 0; s < nbr_etapes(); ++s)
        if (etape_initiale(s))
            return 1;
    return 0;
}

// Compares every pair of steps once (k before m) and returns the name of the first pair found
// equal. With fewer than two steps the loop never runs and the result is empty.
String tpen_fichier::verif_noms_identiques_etapes() const
{
    for (int k = 0; k + 1 < nbr_etapes(); ++k)
        for (int m = k + 1; m < nbr_etapes(); ++m)
            if (etapes[k].nom == etapes[m].nom)
                return etapes[k].nom;
    return "";
}

// Returns the label of the first transition whose receptivity text is empty, for example "t3", and
// an empty string when all of them have one.
String tpen_fichier::verif_non_existence_receptivite_vide() const
{
    for (int t = 0; t < nbr_transitions(); ++t)
        if (transitions[t].receptivite.empty())
            return nom_transition(t);
    return "";
}

// Flags only a transition with neither upstream nor downstream steps. A transition linked on just
// one side passes this check.
String tpen_fichier::verif_connexion_transition() const
{
    for (int t = 0; t < nbr_transitions(); ++t)
        if (transitions[t].etapes_pre.empty() && transitions[t].etapes_post.empty())
            return nom_transition(t);
    return "";
}

// Two transitions overlap only when both x and y are exactly equal. On a hit, `other` receives the
// later one in table order and the earlier one is returned. When nothing overlaps, `other` is left
// as the caller passed it.
String tpen_fichier::verif_aucune_superposition_transition(String& other) const
{
    for (int k = 0; k + 1 < nbr_transitions(); ++k) {
        for (int m = k + 1; m < nbr_transitions(); ++m) {
            if (transitions[k].x == transitions[m].x && transitions[k].y == transitions[m].y) {
                other = nom_transition(m);
                return nom_transition(k);
            }
        }
    }
    return "";
}

String tpen_fichier::verif_aucune_superposition_etape(String& other) const
{
    for (int k = 0; k + 1 < nbr_etapes(); ++k) {
        for (int m = k + 1; m < nbr_etapes(); ++m) {
            if (etapes[k].x == etapes[m].x && etapes[k].y == etapes[m].y) {
                other = etapes[m].nom;
                return etapes[k].nom;
            }
        }
    }
    return "";
}

// The outer loop runs over transitions, so the first transition in table order that sits exactly
// on any step is reported, with that step's name in `other`.
String tpen_fichier::verif_aucune_superposition_etape_transition(String& other) const
{
    for (int t = 0; t < nbr_transitions(); ++t) {
        for (int s = 0; s < nbr_etapes(); ++s) {
            if (transitions[t].x == etapes[s].x && transitions[t].y == etapes[s].y) {
                other = etapes[s].nom;
                return nom_transition(t);
            }
        }
    }
    return "";
}

namespace {

String quoted(const String& text)
{
    return "\"" + text + "\"";
}

} // namespace

String tpen_fichier::verif_noms_entrees_sorties() const
{
    // Every name is one variable in the managers of the compilation and one
    // identifier in the targets: two elements of one name would share it.
    std::map<String, String> taken;
    // Inputs are checked among themselves first, so a name repeated among the inputs is reported
    // before any conflict with an output.
    for (const gt_declaration_variables& input : inputs)
        if (!taken.emplace(input.nom(), "input").second)
            return "input " + quoted(input.nom()) + " is declared twice";
    // Outputs get their own map so that an output repeated among the outputs reads "declared
    // twice", while an output that reuses an input's name gets the separate message below.
    std::map<String, String> outputs_taken;
    for (const gt_declaration_variables& output : outputs) {
        if (!outputs_taken.emplace(output.nom(), "output").second)
            return "output " + quoted(output.nom()) + " is declared twice";
        if (taken.count(output.nom()))
            return "output " + quoted(output.nom()) + " has the name of an input";
    }

    // The variables that the compilations create, with the element each
    // belongs to.
    std::map<String, String> created;
    // Only bool inputs get a "_pre_" companion, so an input "a" of type bool reserves "a_pre_".
    for (const gt_declaration_variables& input : inputs)
        if (input.typev() == "bool")
            created.emplace(input.nom() + "_pre_", "input " + quoted(input.nom()));
    for (const tpen_etape& etape : etapes) {
        const String owner = "step " + quoted(etape.nom);
        // A step named "3" reserves X3, RE3, FE3, RTL3, ZX3, X3next, X3_Set and X3_Reset. emplace
        // keeps the first owner when two elements create the same name.
        for (const char* prefix : {"X", "RE", "FE", "RTL", "ZX"})
            created.emplace(prefix + etape.nom, owner);
        for (const char* suffix : {"next", "_Set", "_Reset"})
            created.emplace("X" + etape.nom + suffix, owner);
    }
    // Returns an empty string when the declaration's name is not among the created names.
    // Otherwise it names the element that created it, e.g. "output \"X3\" has the name of a
    // variable that the compiler creates for step \"3\"".
    auto clash = [&created](const char* kind, const gt_declaration_variables& declaration) -> String {
        auto found = created.find(declaration.nom());
        if (found == created.end())
            return "";
        return kind + (" " + quoted(declaration.nom())) + " has the name of a variable that the compiler creates for " +
               found->second;
    };
    for (const gt_declaration_variables& input : inputs) {
        const String s = clash("input", input);
        if (!s.empty())
            return s;
    }
    for (const gt_declaration_variables& output : outputs) {
        const String s = clash("output", output);
        if (!s.empty())
            return s;
    }
    return "";
}

// `index` receives the first entry of the first transition whose etapes_hors_table is not empty,
// and that transition's label is returned.
String tpen_fichier::verif_etapes_des_transitions(int& index) const
{
    for (int t = 0; t < nbr_transitions(); ++t) {
        if (!transitions[t].etapes_hors_table.empty()) {
            index = transitions[t].etapes_hors_table.front();
            return nom_transition(t);
        }
    }
    return "";
}

// An action's output must lie in [0, nbr_outputs()). The first action outside that range gives its
// step's name, and the offending number goes into `index`.
String tpen_fichier::verif_outputs_des_actions(int& index) const
{
    for (const tpen_etape& etape : etapes) {
        for (const tpen_action& action : etape.actions) {
            if (action.ident_output < 0 || action.ident_output >= nbr_outputs()) {
                index = action.ident_output;
                return etape.nom;
            }
        }
    }
    return "";
}

// For the first action holding an unhandled qualifier, `output` gets the declared output's name,
// or just the number when it is out of range (ident 7 with 5 outputs gives "7"). `qualifier` gets
// that qualifier's text.
String tpen_fichier::verif_qualificatifs_actions(String& output, String& qualifier) const
{
    for (const tpen_etape& etape : etapes) {
        for (const tpen_action& action : etape.actions) {
            if (action.qualificatif_non_traite) {
                const bool declared = action.ident_output >= 0 && action.ident_output < nbr_outputs();
                output = declared ? outputs[action.ident_output].nom() : std::to_string(action.ident_output);
                qualifier = *action.qualificatif_non_traite;
                return etape.nom;
            }
        }
    }
    return "";
}

void tpen_fichier::export_etapes()
{
    // n is taken before any output is added, so step i's outputs land at indices n+2i and n+2i+1.
    // With 3 outputs, step 1 gets outputs 5 (bool ZX) and 6 (event RE), and its new actions refer
    // to exactly those indices.
    const int n = nbr_outputs();
    const int m = nbr_etapes();
    outputs.reserve(n + 2 * m);
    for (int i = 0; i < m; ++i) {
        outputs.emplace_back("bool", "EXPORTED_ZX" + etapes[i].nom);
        outputs.emplace_back("event", "EXPORTED_RE" + etapes[i].nom);
        etapes[i].actions.emplace_back(n + 2 * i, ACTION_N, "1");
        etapes[i].actions.emplace_back(n + 2 * i + 1, ACTION_P, "1");
    }
}
