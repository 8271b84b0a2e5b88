/*
 * Turns a chart read from a stream into a checked chart ready for compilation. prepare_chart runs
 * the gt parser, builds the BDD form of the chart's expressions and reports unknown names and
 * partial readings as warnings. It then takes the declared impulse outputs and runs the fixed
 * checks, applies the settings and writes the chart to the log. Each refusal throws kelm_error, so
 * a caller gets either a full prepared_chart or an exception. The prepared_chart owns the parser,
 * whose result is the chart, and the BDD form built on that chart.
 */
#include "chart_stages.h"

#include "class_gt_parser.h"
#include "kelm_error.h"
#include "kelm_reporter.h"

#include <iostream>

namespace {

[[noreturn]] void refuse(const String& text)
{
    // Every refusal in this file becomes this exception, carrying its message; nothing is written
    // here.
    throw kelm_error(text);
}

// Expressions that do not read as written: an ignored end, or "=1" within a
// receptivity. Found when the BDD form is built, reported once.
void report_partial_readings(const tpen_BDD_fichier& bdd_chart)
{
    // Each warning names the ignored end, the whole expression and what was read instead.
    for (const texte_ignore& t : bdd_chart.textes_ignores())
        report_warning("WARNING: ignored text \"" + t.ignore + "\" in expression \"" + t.expression + "\", read as \"" +
                       t.lu + "\"");
    for (const String& text : bdd_chart.receptivites_lues_un())
        report_warning("WARNING: receptivity \"" + text + "\" contains \"=1\", read as 1");
}

// "the outputs are numbered 0 to 3 (their position in the Output: section)":
// elements are identified by their position in their section.
String index_range(int count, const String& element, const String& section)
{
    // An empty section gets its own sentence; otherwise the range would read "0 to -1".
    if (count == 0)
        return "the chart has no " + element;
    return "the " + element + "s are numbered 0 to " + std::to_string(count - 1) + " (their position in the " +
           section + " section)";
}

// The chart checks in their fixed order: the first nine stop the run, the
// last three only warn.
void check_chart(const tpen_fichier& chart)
{
    // The first check that fails throws, so one run reports at most one error.
    String s = chart.verif_traitement_tout_type_etape_kelm();
    if (!s.empty())
        refuse("ERROR: " + s + " not yet implemented ... \n   --> break compilation processing ...");
    if (!chart.verif_existence_etape_initiale())
        refuse("ERROR: No initial step found !!!\n    --> break compilation processing ...");
    s = chart.verif_noms_identiques_etapes();
    if (!s.empty())
        refuse("ERROR: Several steps have the same ident: \"" + s + "\" !!!\n    --> break compilation processing ...");
    s = chart.verif_non_existence_receptivite_vide();
    if (!s.empty())
        refuse("ERROR: transition: \"" + s + "\" is not defined !!!\n    --> break compilation processing ...");
    s = chart.verif_connexion_transition();
    if (!s.empty())
        refuse("ERROR: transition: \"" + s + "\" is not connected !!!\n    --> break compilation processing ...");
    s = chart.verif_noms_entrees_sorties();
    if (!s.empty())
        refuse("ERROR: " + s + " !!!\n    --> break compilation processing ...");
    // The output check fills index with the number it rejects; the transition check below reuses
    // the same variable.
    int index = 0;
    s = chart.verif_outputs_des_actions(index);
    if (!s.empty())
        refuse("ERROR: step: \"" + s + "\" has an action on output " + std::to_string(index) + ", but " +
               index_range(chart.nbr_outputs(), "output", "Output:") +
               " !!!\n    --> break compilation processing ...");
    String output, qualifier;
    // The qualifier check fills output and qualifier with the action it rejects.
    s = chart.verif_qualificatifs_actions(output, qualifier);
    if (!s.empty())
        refuse("ERROR: step: \"" + s + "\" has an action with qualifier \"" + qualifier + "\" on output \"" + output +
               "\": stored, delayed and limited actions are not supported, only N and P actions are" +
               " !!!\n    --> break compilation processing ...");
    s = chart.verif_etapes_des_transitions(index);
    if (!s.empty())
        refuse("ERROR: transition: \"" + s + "\" lists step " + std::to_string(index) + ", but " +
               index_range(chart.nbr_etapes(), "step", "Step:") + " !!!\n    --> break compilation processing ...");

    String other;
    // Each shadowing check reports one pair at most, through other, and only warns.
    s = chart.verif_aucune_superposition_transition(other);
    if (!s.empty())
        report_warning("WARNING: transition: \"" + s + "\" shadows transition \"" + other +
                       "\" !!!\n    --> continuing ...");
    s = chart.verif_aucune_superposition_etape(other);
    if (!s.empty())
        report_warning("WARNING: step: \"" + s + "\" shadows step \"" + other + "\" !!!\n    --> continuing ...");
    s = chart.verif_aucune_superposition_etape_transition(other);
    if (!s.empty())
        report_warning("WARNING: transition: \"" + s + "\" shadows step \"" + other + "\" !!!\n    --> continuing ...");
}

} // namespace

prepared_chart::prepared_chart() = default;
prepared_chart::prepared_chart(prepared_chart&&) noexcept = default;
prepared_chart& prepared_chart::operator=(prepared_chart&&) noexcept = default;
prepared_chart::~prepared_chart() = default;

tpen_fichier& prepared_chart::chart() const
{
    // This needs parser, which prepare_chart sets; the chart lives in the parser, so it lasts as
    // long as this prepared_chart.
    return *parser->result();
}

// Names that are no variable of the chart read as 0; each (name, text) once.
void report_unknown_names(tpen_BDD_fichier& bdd_chart)
{
    report_unknown_names(bdd_chart.noms_inconnus_a_signaler());
}

void report_unknown_names(const std::vector<std::pair<String, String>>& unknown_names)
{
    for (const std::pair<String, String>& unknown : unknown_names)
        report_warning("WARNING: unknown variable \"" + unknown.first + "\" in expression \"" + unknown.second +
                       "\", read as 0");
}

void apply_chart_transformations(tpen_fichier& chart, const chart_settings& settings)
{
    // Only -simul changes the chart at this stage.
    if (settings.simul)
        chart.export_etapes();
}

prepared_chart prepare_chart(std::istream& in, const String& file, std::ostream& log, const chart_settings& settings,
                             const bdd_policy& policy, chart_stages_observer& observer)
{
    if (settings.traces.show)
        std::cout << "PARSING" << std::endl;
    prepared_chart prepared;
    // The scanner lives only in this call; the parser's pointer to it is cleared once parsing
    // ends.
    gtFlexLexer scanner(&in, &log);
    prepared.parser = std::make_unique<class_gt_parser>();
    class_gt_parser& parser = *prepared.parser;
    parser.scanner = &scanner;
    // A nonzero code and a missing result are both refusals; the error location is added when the
    // parser knows one.
    if (parser.parse(log, settings.traces.explain) != 0 || !parser.result()) {
        String message = "file " + file + " not found or syntax error ...";
        const String where = parser.localisation_erreur(file);
        if (!where.empty())
            message += "\n" + where;
        refuse(message);
    }
    parser.scanner = nullptr;
    tpen_fichier& chart = *parser.result();

    // Receptivity and assertion errors of the BDD form come before the checks.
    prepared.form = std::make_unique<tpen_BDD_fichier>(&chart, policy);
    tpen_BDD_fichier& form = *prepared.form;
    report_unknown_names(form);
    report_partial_readings(form);

    // Taken before -simul adds outputs: the Arduino writers get the declared ones only.
    prepared.impulse_outputs = chart.liste_outputs_impulsionnelles();
    if (settings.traces.show)
        std::cout << "PARSING OK" << std::endl;

    check_chart(chart);
    // The observer hears only of a chart that passed every refusing check.
    observer.checked(chart);

    // Forcing the guards comes before the parallelism check, which then runs on the forced guards.
    if (settings.step)
        form.force_garde_transitions();
    if (!settings.noipcheck) {
        String s = form.check_interpreted_parallelism();
        if (!s.empty())
            refuse("ERROR: \n" + s + "\n   --> break compilation processing ...");
    }
    apply_chart_transformations(chart, settings);
    // The log gets the chart after the transformations.
    chart.put(log);
    // prepared_chart is move-only here and carries the parser and the form out to the caller.
    return prepared;
}
