// kelm: compiler of GRAFCET charts into synchronous boolean automata.
// The driver owns the objects of a run and calls the stages one after the other.
#include "kelm.h"

#include "engine_choice.h"

#include "Bddexpression.h"
#include "FBA_dot.h"
#include "bddpp.h"
#include "chart_stages.h"
#include "chart_usage.h"
#include "formspp.h"
#include "g_time.h"
#include "gt_norm.h"
#include "gt_svg.h"
#include "kelm_compil.h"
#include "kelm_compil_equational.h"
#include "kelm_compil_reachable.h"
#include "kelm_error.h"
#include "kelm_reporter.h"
#include "kelm_run.h"
#include "run_options.h"
#include "target_files.h"
#include "target_names.h"
#include "target_table.h"
#include "winkelm_interface.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

const char* const kelm_version = "5.5.6";
static const char* const kelm_author = "Lomar";

String chart_base_name(const String& argument)
{
    int p = find(argument, ".gt");
    return p < 0 ? argument : my_before(argument, p);
}

void kelm_report(const String& text, bool batch)
{
    // Standard error first: a terminal then shows why the run waits on the box.
    std::cerr << text << std::endl;
    if (!batch)
        fl_show_Smessages(text);
}

void kelm_fail(const String& text)
{
    throw kelm_error(text);
}

namespace {

void print_help()
{
    const String banner = String("        auteur ") + kelm_author + ", version " + kelm_version +
                          ", Bddexpression version " + Bddexpression_version() + ", BDD version " + Bdd_version();
    const std::vector<String> lines = {
        "",
        "        KELM: compilateur GRAFCET vers SC",
        banner,
        "",
        "   syntaxe:",
        "",
        "         kelm <nom_fichier> [-simul]",
        "                            [-equational]",
        "                            [-show] [-explain] [-noarrange] [-noipcheck] [-step] [-0x]",
        "                            [-sc] [-tev] [-lustre] [-esterel]",
        "                            [-blif] [-vm] [-vhdl] [-altera] [-c] [-ino]",
        "",
        "         OU kelm -v",
        "",
        "         OU kelm -h",
        "",
        "   options:",
        "",
        "      -h : cette aide",
        "",
        "      -v : version du compilateur",
        "",
        "      -simul : genere les equations boolennes de changement d'etat",
        "               (voir aussi Tev) pour le simulateur pw3",
        "",
        "      -explain : explicite dans le fichier log",
        "           le parsing du fichier gt,",
        "           le deroulement de l'algorithme PFI",
        "",
        "      -show : montre l'evolution de la compilation (console)",
        "",
        "      -noarrange : desactive le reordonnancement des variables BDD",
        "                   avant generation ",
        "",
        "      -noipcheck : desactive la verification d'absence de parallelisme interprete",
        "      -Ox : niveau d'optimisation du code genere",
        "            (x=0: sans, x=2: meilleur)",
        "",
        "      -step : traverse un seul niveau de transitions a la fois",
        "",
        "      -equational : compile via le mode equationnel (par defaut recherche des situations accessibles)",
        "",
        "      -tev : genere un fichier ba d'equations booleennes pour l'analyseur TEV",
        "",
        "      -sc : genere un fichier sc causal d'equations booleennes",
        "            pour reintegrer la chaine de compilation Esterel",
        "",
        "      -lustre : genere un noeud LUSTRE de comportement equivalent",
        "",
        "      -esterel : genere un module ESTEREL de comportement equivalent",
        "",
        "      -vm : genere un module Vemo ",
        "",
        "      -blif : genere un fichier au format blif",
        "",
        "      -vhdl : genere un fichier d'equations booleennes au format vhdl",
        "",
        "         -altera : generation vhdl specifique a la famille Altera",
        "",
        "      -doc : genere un fichier de documentation",
        "",
        "      -c : genere l'automate en langage c",
        "           un fichier d'entete .h est aussi genere",
        "",
        "      -ino : genere un fichier ino pour l'environnement arduino",
        "",
    };
    for (const String& line : lines)
        std::cout << line << std::endl;
}

void print_version()
{
    std::cout << "kelm : compilateur grafcet vers sc. version " << kelm_version << ", Bddexpression version "
              << Bddexpression_version() << ", BDD version " << Bdd_version() << std::endl;
}

// --help: the usage in English, one line per option, GNU style.
void print_usage()
{
    for (const String& line : usage_lines())
        std::cout << line << std::endl;
}

// --version: the program's version, its engines' and its author, GNU style.
void print_gnu_version()
{
    std::cout << "kelm " << kelm_version << std::endl
              << "Bddexpression version " << Bddexpression_version() << ", BDD version " << Bdd_version() << std::endl
              << std::endl
              << "Written by " << kelm_author << "." << std::endl;
}

// --help and --version; 0 for any other argument.
int print_gnu_information(const String& argument)
{
    if (argument == "--help")
        print_usage();
    else if (argument == "--version")
        print_gnu_version();
    else
        return 0;
    return 1;
}

// An environment variable that asks for a mode: set to anything but "", "0",
// "false", "no" or "off" (in any case).
bool asked_by_environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return false;
    String word = value;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    return !word.empty() && word != "0" && word != "false" && word != "no" && word != "off";
}

// What the writers need of one automaton: every name that its targets write,
// and the program that it hands to a row's writer.
struct target_writers {
    std::vector<String> names;
    std::function<synchronous_program(const target_row& row)> program;
};

// The names that a file of the language writes in place of the ones it
// cannot write, each reported once.
bdd_written_names renamings_for(const target_writers& writers, std::optional<target_language> language,
                                const String& file)
{
    bdd_written_names renamed;
    if (!language)
        return renamed;
    const String in_language = target_language_name(*language);
    for (const name_renaming& r : name_renamings(*language, writers.names)) {
        String why;
        switch (r.reason) {
        case renaming_reason::reserved:
            why = "is a reserved name in " + in_language;
            break;
        case renaming_reason::not_a_name:
            why = "is not a name in " + in_language;
            break;
        case renaming_reason::case_clash:
            why = "differs only by case from \"" + r.clashes_with + "\", which " + in_language + " does not tell apart";
            break;
        }
        report_warning("WARNING: \"" + r.name + "\" " + why + ": written \"" + r.written + "\" in " + file);
        renamed.emplace(r.name, r.written);
    }
    return renamed;
}

// Calls the writers of the requested targets in the order of the table of
// targets. The documentation stays pending: the CPU time line completes it.
void generate_outputs(target_files& files, const target_writers& writers, const run_options& options)
{
    if (!options.some_output_requested()) {
        report_warning("Warning: no outputs required : only generation of .log file ...");
        return;
    }
    if (options.show)
        std::cout << "GENERATION" << std::endl;
    // The warnings name the files without their folder.
    const String& path = files.base_name();
    const String base = path.substr(path.rfind('/') + 1);
    for (const target_row& row : target_table()) {
        if (!options.wants(row.id))
            continue;
        if (options.equational && row.equational == in_equational_mode::refused) {
            report_warning(row.refusal);
            continue;
        }
        if (options.equational && row.equational == in_equational_mode::skipped)
            continue;
        String file_names;
        for (const char* extension : row.extensions)
            file_names += (file_names.empty() ? "" : " and ") + base + extension;
        const bdd_written_names renamed =
            renamings_for(writers, options.equational ? row.equational_language : row.language, file_names);
        if (row.name_warning) {
            const String warning = row.name_warning(writers.names, renamed, file_names);
            if (!warning.empty())
                report_warning(warning);
        }
        auto write = [&](const std::vector<std::ostream*>& streams) {
            write_target(row, streams, writers.program(row), {options.level, options.altera != 0}, renamed);
        };
        if (row.extensions.size() == 2)
            files.write_pair(row.extensions[0], row.extensions[1], [&](std::ostream& first, std::ostream& second) {
                write({&first, &second});
            });
        else
            files.write(
                row.extensions[0], [&](std::ostream& out) { write({&out}); }, row.completed_by_run_time);
    }
}

// The BDD clean-up after a compilation, when the options ask for it.
void clean_up_and_reorder(const run_options& options, std::ostream& log, const std::function<long()>& node_count,
                          const std::function<void()>& clean, const std::function<void()>& reorder)
{
    if (!options.clean_up())
        return;
    if (options.show)
        std::cout << "RE-ENUMERATION of BDD variables" << std::endl;
    if (options.explain)
        log << "RE-ENUMARATION of BDD variables" << std::endl
            << "  before garbage collector: " << node_count() << " BDD nodes" << std::endl;
    clean();
    if (options.explain)
        log << "  after garbage collector: " << node_count() << " BDD nodes" << std::endl;
    reorder();
    if (options.explain)
        log << "  after scheduling: " << node_count() << " BDD nodes" << std::endl << std::endl;
}

// The reactions of -run, read before compiling so that a faulty file stops
// the run at once.
std::vector<run_reaction> read_reactions(const tpen_fichier& chart, const String& run_file)
{
    std::vector<run_reaction> reactions;
    std::ifstream in(run_file);
    if (!in)
        kelm_fail("ERROR: cannot read the reactions file \"" + run_file +
                  "\"\n    --> break compilation processing ...");
    // A folder opens as a stream that reads as empty.
    std::error_code no_throw;
    if (std::filesystem::is_directory(run_file, no_throw))
        kelm_fail("ERROR: the reactions file \"" + run_file +
                  "\" is a folder\n    --> break compilation processing ...");
    const String error = lis_reactions(chart, in, reactions);
    if (!error.empty())
        kelm_fail("ERROR: reactions file \"" + run_file + "\", " + error +
                  "\n    --> break compilation processing ...");
    if (reactions.empty())
        report_warning("WARNING: the reactions file \"" + run_file + "\" holds no reaction");
    return reactions;
}

// Writes the report of -run into the .run file, and to standard output under
// -show; warns when reactions were refused or their levels not shown, and
// fails when outputs differ from those the file expects.
void write_run(target_files& files, const run_options& options, const std::function<run_summary(std::ostream&)>& run)
{
    const String& run_file = *options.run_file;
    std::ostringstream text;
    const run_summary summary = run(text);
    files.write(".run", [&text](std::ostream& out) { out << text.str(); });
    if (options.show)
        std::cout << text.str() << std::flush;
    if (summary.not_run)
        report_warning("WARNING: " + std::to_string(summary.not_run) + " of the " + std::to_string(summary.reactions) +
                       " reactions of \"" + run_file + "\" were not run (see the .run file)");
    if (summary.disagreements)
        report_warning("WARNING: for " + std::to_string(summary.disagreements) + " of the " +
                       std::to_string(summary.reactions) + " reactions of \"" + run_file +
                       "\", firing the chart does not end where the automaton does (see the .run file)");
    // Outputs other than expected fail the run as any error does, once the
    // report is in place.
    if (summary.unexpected)
        kelm_fail("ERROR: " + std::to_string(summary.unexpected) + " of the " + std::to_string(summary.reactions) +
                  " reactions of \"" + run_file + "\" do not give the expected outputs (see the .run file)");
}

// The default mode's automaton hands each writer the next states its row asks for.
target_writers reachable_writers(const FBA& automaton, const std::list<String>& impulse_outputs)
{
    return {automaton.names_in_targets(),
            [&](const target_row& row) { return automaton.program(row.reachable_next, impulse_outputs); }};
}

target_writers equational_writers(const b_automaton& a, const String& module, const std::list<String>& impulse_outputs)
{
    return {a.names_in_targets(module), [&, module](const target_row&) { return a.program(module, impulse_outputs); }};
}

// Default mode: the automaton of the reachable situations.
void run_reachable_mode(tpen_BDD_fichier& chart, std::fstream& log, target_files& files, const run_options& options,
                        const std::list<String>& impulse_outputs, const std::vector<run_reaction>& reactions)
{
    report_notice("RECHERCHE PAR ETAT ACCESSIBLES demande");
    // The clean-up lines print the automaton's node count; its manager takes
    // the policy of the chart's.
    chart.man()->Set_node_numbers_observed(options.explain && options.clean_up());
    std::vector<std::set<int>> situations;
    std::unique_ptr<FBA> fba = genere_FBA_symbolique(chart, log, options.some_output_requested() || options.explain,
                                                     options.traces(), options.strict ? &situations : nullptr);
    // Action conditions are parsed by the compilation: report their unknown names after it.
    report_unknown_names(chart);

    FBA& automaton = *fba;
    clean_up_and_reorder(
        options, log, [&automaton] { return static_cast<long>(automaton.get_bdd_nodes_number()); },
        [&automaton] { automaton.bdd_garbage_collector(); }, [&automaton] { automaton.bdd_var_reorder(); });
    // No node number of the automaton's manager is printed from here on, so
    // its covers may go through other intermediate functions.
    automaton.get_manager()->Set_node_numbers_observed(false);
    if (options.explain) {
        log << std::endl << "BOOLEAN AUTOMATON:" << std::endl << std::endl << std::flush;
        log << automaton;
    }

    const int level = options.level;
    generate_outputs(files, reachable_writers(automaton, impulse_outputs), options);
    // Last: both build nodes in the managers, which no target may see.
    const std::list<String> impulses = chart.chart().liste_outputs_impulsionnelles();
    if (options.dot)
        files.write(".dot", [&](std::ostream& out) { DOT_put(automaton, out, level, impulses); });
    if (options.run_file)
        write_run(files, options,
                  [&](std::ostream& out) { return reactions_FBA_put(chart, automaton, reactions, impulses, out); });
    fba.reset();
    // After every output: the searches make nodes in the chart's manager.
    if (options.strict)
        report_unused_parts(chart, unused_in_reachable_situations(chart, situations));
}

// -equational: the equation automaton of set/reset registers.
void run_equational_mode(tpen_BDD_fichier& chart, std::fstream& log, target_files& files, const run_options& options,
                         const std::list<String>& impulse_outputs, const std::vector<run_reaction>& reactions)
{
    report_notice("EQU_MODE demande");
    if (options.explain)
        log << std::endl << "EFFECTIVE COMPILATION:" << std::endl;
    noms_inconnus_actions unknown_names;
    b_automaton* automaton = genere_systeme_equationnel(chart, log, &unknown_names, options.traces());
    report_unknown_names(unknown_names);
    if (!automaton->make_sortable(options.show, options.explain, log)) {
        String why;
        if (automaton->loops_too_large())
            why = "  the loops of unguarded transitions need more than " +
                  std::to_string(Bddexpressionwood::max_loop_breaking_equations) +
                  " equations once split on their inputs: guard a transition of each loop (\":\" before its"
                  " receptivity), or compile in the default mode\n";
        throw kelm_error("Error: possibly unstable grafcet! compilation aborted ...", kelm_error::channel::message_box,
                         1, why + "\n");
    }
    bddpp_manager* manager = automaton->manager_associe();
    const String module = chart.chart().mon_nom_module();
    clean_up_and_reorder(
        options, log, [manager]() -> long { return manager->Bdd_total_size(); }, [manager]() { manager->Bdd_gc(); },
        [manager]() { manager->Bdd_var_reorder(); });
    if (options.explain) {
        log << std::endl << "IMPLICITE BOOLEAN AUTOMATON:" << std::endl << std::endl;
        log.flush();
        log << *automaton;
    }
    // The node arrays of the C, Arduino and VHDL files are sized by the nodes
    // each file prints, all made before the writers: no output reads a node
    // that a cover creates, so the covers may go through other intermediate
    // functions.
    manager->Set_node_numbers_observed(false);

    const b_automaton& a = *automaton;
    generate_outputs(files, equational_writers(a, module, impulse_outputs), options);
    if (options.dot)
        report_warning("WARNING: -dot draws the reachable situations, which the equational mode does not explore: "
                       "no .dot file written");
    if (options.run_file) {
        const std::list<String> impulses = chart.chart().liste_outputs_impulsionnelles();
        write_run(files, options,
                  [&](std::ostream& out) { return reactions_equations_put(chart, a, reactions, impulses, out); });
    }
    delete automaton;
    // After every output: the firing conditions make nodes in the chart's manager.
    if (options.strict)
        report_unused_parts(chart, unused_in_equations(chart));
}

} // namespace

// A fatal error of any stage: the stages below have unwound, so the log is
// flushed and closed and the pending target files are removed; the message
// is reported as the stage asked and the process ends with its status.
[[noreturn]] static void end_run(const kelm_error& error, bool batch)
{
    if (error.reported_on() == kelm_error::channel::message_box)
        kelm_report(error.message(), batch);
    else
        std::cerr << error.message();
    std::cerr << error.then_on_standard_error() << std::flush;
    std::exit(error.status());
}

void run_compilation(const String& base, const run_options& options)
{
    // Every warning goes to the message box (but in batch mode) and standard
    // error, and is counted for -strict.
    const bool batch = options.batch;
    const auto warnings = std::make_shared<int>(0);
    set_warning_sink([batch, warnings](const String& text) {
        ++*warnings;
        kelm_report(text, batch);
    });

    // -quiet: the progress lines and notices go nowhere; warnings and errors
    // still reach standard error.
    if (options.quiet) {
        std::cout.rdbuf(nullptr);
        set_notices_written(false);
    }

    g_chrono chrono;
    chrono.Go();

    std::ifstream chart_file(base + ".gt");
    std::fstream log(base + ".log", std::ios::out | std::ios::trunc);
    target_files files(base, [batch](const String& file) { kelm_report("ERROR: cannot write " + file, batch); });
    if (!log)
        files.cannot_write(base + ".log");
    // Under -strict the last warning may come after the last target.
    if (options.strict)
        files.hold_until_commit();
    // A folder opens as a stream but cannot be read: no chart either.
    std::error_code no_throw;
    if (!chart_file || std::filesystem::is_directory(base + ".gt", no_throw))
        kelm_fail("file " + base + ".gt" + " not found !\n    --> break compilation processing ...");

    // The drawing and the reactions of a checked chart: a faulty reactions
    // file stops the run before compiling.
    struct stages_observer : chart_stages_observer {
        target_files& files;
        const run_options& options;
        std::vector<run_reaction> reactions;
        stages_observer(target_files& files, const run_options& options) : files(files), options(options) {}
        void checked(const tpen_fichier& chart) override
        {
            if (options.svg)
                files.write(".svg", [&chart](std::ostream& out) { SVG_put(out, gt_draw_chart(chart)); });
            if (options.run_file)
                reactions = read_reactions(chart, *options.run_file);
        }
    } observer(files, options);
    chart_settings settings;
    settings.traces = options.traces();
    settings.step = options.step;
    settings.noipcheck = options.noipcheck;
    settings.simul = options.simul;
    prepared_chart prepared =
        prepare_chart(chart_file, base + ".gt", log, settings, bdd_policy{kelm_engine, true}, observer);
    tpen_BDD_fichier* bdd_chart = prepared.form.get();
    const std::list<String>& impulse_outputs = prepared.impulse_outputs;
    const std::vector<run_reaction>& reactions = observer.reactions;

    if (options.equational)
        run_equational_mode(*bdd_chart, log, files, options, impulse_outputs, reactions);
    else
        run_reachable_mode(*bdd_chart, log, files, options, impulse_outputs, reactions);
    // The error unwinds through files, which removes the held ones.
    if (options.strict && *warnings > 0)
        kelm_fail("ERROR: -strict: " + std::to_string(*warnings) +
                  (*warnings == 1 ? " warning turned into an error" : " warnings turned into errors") +
                  ", no target file written");

    double seconds = chrono.Stop() / 1000.0;
    log << std::endl << "CPU computing time: " << seconds << " secondes" << std::endl;
    log.close();
    if (log.fail())
        files.cannot_write(base + ".log");

    if (options.wants(target_id::doc)) {
        std::ostringstream line;
        line << "Temps CPU de compilation: " << seconds << " secondes" << std::endl << std::endl;
        files.finish(".doc", line.str());
    }
    files.commit();
    // The equational mode writes no .dot (a warning says so): a drawing left
    // by an earlier run would pass for this one's.
    if (options.equational && options.dot) {
        std::error_code ignored;
        std::filesystem::remove(base + ".dot", ignored);
    }
    std::exit(files.failed ? 1 : 0);
}

// No argument: the window supplies the chart and the flags, then the run goes
// on exactly as from the command line.
[[noreturn]] static void run_window_mode(int argc, char** argv)
{
    // Lives until the process ends: the window stays above the run's messages.
    winkelm_interface* form = new winkelm_interface();
    String chart_name;
    form->show(argc, argv);
    run_options options;
    if (form->event_loop(chart_name, options) == winkelm_interface::quit_chosen)
        std::exit(0);
    try {
        run_compilation(chart_name, options);
    } catch (const kelm_error& error) {
        end_run(error, options.batch);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        if (!kelm_display_available()) {
            std::cerr << "kelm: no display available; give a chart name (kelm -h)" << std::endl;
            std::exit(1);
        }
        run_window_mode(argc, argv);
    }
    const String first = argv[1];
    if (first == "-h") {
        print_help();
        std::exit(0);
    }
    if (first == "-v") {
        print_version();
        std::exit(0);
    }
    // --help and --version are read anywhere (but as the file of -run), as
    // GNU programs read them, before any other option.
    for (int i = 1; i < argc; ++i) {
        if (i > 2 && String(argv[i - 1]) == "-run")
            continue;
        if (print_gnu_information(argv[i]))
            std::exit(0);
    }
    // An option where the chart goes (kelm -c door): no chart of that name
    // exists, so no log is made for it; the messages say the chart comes first.
    run_options scratch;
    const bool option_first = first.size() > 1 && first[0] == '-' &&
                              (option_takes_value(argv[1]) || apply_option(scratch, argv[1])) &&
                              !std::filesystem::exists(chart_base_name(first) + ".gt");
    const String chart_first =
        "kelm: \"" + first + "\" is an option: the chart comes first (kelm CHART " + first + " ...)";
    // The window keeps its boxes: only a command-line run reads the environment.
    run_options options;
    options.batch = asked_by_environment("KELM_BATCH");
    options.strict = asked_by_environment("KELM_STRICT");
    for (int i = 2; i < argc; ++i) {
        if (option_takes_value(argv[i])) {
            if (i + 1 == argc) {
                std::cerr << "`-run' needs the name of a file of reactions: kelm <nom_fichier> -run <fichier>"
                          << std::endl
                          << std::endl;
                std::exit(1);
            }
            apply_option_with_value(options, argv[i], argv[i + 1]);
            ++i;
            continue;
        }
        if (!apply_option(options, argv[i])) {
            std::cerr << "`" << argv[i] << "' option inconnue: tapez kelm -h pour en connaitre la liste" << std::endl;
            std::cerr << "kelm: unknown option \"" << argv[i] << "\": kelm --help lists the options" << std::endl;
            if (option_first)
                std::cerr << chart_first << std::endl;
            std::cerr << std::endl;
            std::exit(1);
        }
    }
    if (option_first) {
        std::cerr << "file " << chart_base_name(first) << ".gt not found !\n    --> break compilation processing ..."
                  << std::endl;
        std::cerr << chart_first << std::endl;
        std::exit(1);
    }
    try {
        run_compilation(chart_base_name(first), options);
    } catch (const kelm_error& error) {
        end_run(error, options.batch);
    }
}
