// kelm: compiler of GRAFCET charts into synchronous boolean automata.
// The driver owns the objects of a run and calls the stages one after the other.
#include "kelm.h"

#include "engine_choice.h"

#include "Bddexpression.h"
#include "FBA_dot.h"
#include "bddpp.h"
#include "bddpp_verilog.h"
#include "class_gt_parser.h"
#include "formspp.h"
#include "g_time.h"
#include "gt_norm.h"
#include "gt_svg.h"
#include "kelm_compil.h"
#include "kelm_compil_equational.h"
#include "kelm_compil_reachable.h"
#include "kelm_error.h"
#include "kelm_run.h"
#include "target_files.h"
#include "target_names.h"
#include "winkelm_interface.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <list>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

int simul_mode = 0;
int noarrange_mode = 0;
int no_interpreted_parallelism_check_mode = 0;
int optimisation_mode = 0;
int step_mode = 0;
int equ_mode = 0;
int sc_mode = 0;
int tev_mode = 0;
int lustre_mode = 0;
int esterel_mode = 0;
int blif_mode = 0;
int vm_mode = 0;
int internal_mode = 0;
int c_mode = 0;
int ino_mode = 0;
int vhdl_mode = 0;
int altera_mode = 0;
int doc_mode = 0;
int verilog_mode = 0;
int svg_mode = 0;
int dot_mode = 0;
int run_mode = 0;
String run_file;

const char* const kelm_version = "5.5.6";
static const char* const kelm_author = "Lomar";

void reset_mode_flags()
{
    for (int* flag : {&simul_mode, &explain_mode, &show_mode, &noarrange_mode,
                      &no_interpreted_parallelism_check_mode, &optimisation_mode, &step_mode, &equ_mode,
                      &sc_mode, &tev_mode, &lustre_mode, &esterel_mode, &blif_mode, &vm_mode, &internal_mode,
                      &c_mode, &ino_mode, &vhdl_mode, &altera_mode, &doc_mode, &verilog_mode, &svg_mode, &dot_mode,
                      &run_mode, &batch_mode})
        *flag = 0;
    run_file.clear();
}

String chart_base_name(const String& argument)
{
    int p = find(argument, ".gt");
    return p < 0 ? argument : my_before(argument, p);
}

void kelm_report(const String& text)
{
    fl_show_Smessages(text);
    std::cerr << text << std::endl;
}

void kelm_fail(const String& text)
{
    throw kelm_error(text);
}

namespace {

struct option_entry {
    const char* text;
    int* flag;
    int value;
};

const option_entry option_table[] = {
    {"-simul", &simul_mode, 1},
    {"-explain", &explain_mode, 1},
    {"-show", &show_mode, 1},
    {"-noarrange", &noarrange_mode, 1},
    {"-noipcheck", &no_interpreted_parallelism_check_mode, 1},
    {"-O0", &optimisation_mode, 0},
    {"-O1", &optimisation_mode, 1},
    {"-O2", &optimisation_mode, 2},
    {"-step", &step_mode, 1},
    {"-equational", &equ_mode, 1},
    {"-sc", &sc_mode, 1},
    {"-tev", &tev_mode, 1},
    {"-lustre", &lustre_mode, 1},
    {"-esterel", &esterel_mode, 1},
    {"-blif", &blif_mode, 1},
    {"-vm", &vm_mode, 1},
    {"-intern", &internal_mode, 1},
    {"-c", &c_mode, 1},
    {"-ino", &ino_mode, 1},
    {"-vhdl", &vhdl_mode, 1},
    {"-altera", &altera_mode, 1},
    {"-doc", &doc_mode, 1},
    {"-svg", &svg_mode, 1},
    {"-dot", &dot_mode, 1},
    {"-verilog", &verilog_mode, 1},
    {"-batch", &batch_mode, 1},
};

// Sets the flag of one option; 0 when the argument is no option.
int apply_option(const String& argument)
{
    for (const option_entry& option : option_table) {
        if (argument == option.text) {
            *option.flag = option.value;
            if (option.flag == &altera_mode)
                vhdl_mode = 1;
            return 1;
        }
    }
    return 0;
}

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
    static const char* const lines[] = {
        "Usage: kelm CHART[.gt] [OPTION]...",
        "  or:  kelm -h | -v | --help | --version",
        "  or:  kelm",
        "Compile the GRAFCET chart CHART.gt into a synchronous boolean automaton and",
        "write it in the notations that the options ask for, each into CHART followed",
        "by the extension of its target; CHART.log is always written. The chart name",
        "comes first. Without arguments kelm opens its window (a display is needed).",
        "",
        "Targets:",
        "  -sc            SC circuit for the Esterel tool chain (.sc; not with",
        "                   -equational)",
        "  -tev           boolean equations for the TEV analyser (.ba)",
        "  -lustre        Lustre node (.lus)",
        "  -esterel       Esterel module (.strl)",
        "  -vm            Vemo module (.vm)",
        "  -blif          BLIF netlist (.blif)",
        "  -vhdl          VHDL entity and architecture (.vhd)",
        "  -altera        the VHDL file with std_logic, for Altera devices",
        "  -verilog       Verilog-2005 module (.v)",
        "  -c             C reaction function (.c) and its header (.h)",
        "  -ino           Arduino sketch (.ino)",
        "  -doc           documentation in French (.doc)",
        "  -intern        the automaton's own dump (.fba; not with -equational)",
        "  -svg           the chart as drawn (.svg)",
        "  -dot           the reachable situations for Graphviz (.dot)",
        "  -run FILE      run the reactions of FILE one by one, report in CHART.run",
        "",
        "Compilation:",
        "  -equational    equational compilation (one register per step) instead of",
        "                   the search of the reachable situations",
        "  -O0, -O1, -O2  optimisation level of the sums of products (default -O0)",
        "  -step          guard every transition: one level of transitions per",
        "                   reaction",
        "  -noipcheck     skip the interpreted-parallelism check",
        "  -noarrange     skip the BDD clean-up after compilation",
        "  -simul         export every step as two outputs (pw3 simulator)",
        "",
        "Messages:",
        "  -explain       trace the reading and the compilation into CHART.log",
        "  -show          progress lines on standard output",
        "  -batch         messages on standard error only, never in a message box",
        "                   (the same when KELM_BATCH is set and not 0)",
        "",
        "  -h             the historical help, in French",
        "  -v             the version line",
        "      --help     display this help and exit",
        "      --version  output version information and exit",
        "",
        "Exit status: 0 on success (warnings included), 1 on an error.",
    };
    for (const char* line : lines)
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

// KELM_BATCH set to anything but "" or "0" asks for batch mode.
int batch_asked_by_environment()
{
    const char* value = std::getenv("KELM_BATCH");
    return value && *value && String(value) != "0";
}

int some_output_requested()
{
    return sc_mode || tev_mode || lustre_mode || esterel_mode || blif_mode || vm_mode || internal_mode ||
           simul_mode || c_mode || ino_mode || vhdl_mode || doc_mode || verilog_mode || svg_mode || dot_mode ||
           run_mode;
}

// The writers of one automaton, each bound to it and to the run's options,
// and every name that its targets write. The writers of the languages that
// reserve names receive the names to write in their place.
struct target_writers {
    std::vector<String> names;
    std::function<void(std::ostream&)> sc, blif, fba, doc;
    std::function<void(std::ostream&, const bdd_written_names&)> tev, esterel, lustre, vm, ino, vhdl, verilog;
    std::function<void(std::ostream&, std::ostream&, const bdd_written_names&)> c;
};

// The names that a file of the language writes in place of its reserved
// ones, each reported once.
bdd_written_names renamings_for(const target_writers& writers, std::optional<target_language> language,
                                const String& file)
{
    bdd_written_names renamed;
    if (!language)
        return renamed;
    for (const std::pair<String, String>& r : reserved_name_renamings(*language, writers.names)) {
        kelm_report("WARNING: \"" + r.first + "\" is a reserved name in " + target_language_name(*language) +
                    ": written \"" + r.second + "\" in " + file);
        renamed.insert(r);
    }
    return renamed;
}

// A module named like one of its signals gets another name in the Verilog
// file; names: the module's, then every name of the file.
void report_verilog_module_name(const std::vector<String>& names, const bdd_written_names& renamed,
                                const String& file)
{
    auto written = [&renamed](const String& name) {
        auto found = renamed.find(name);
        return found == renamed.end() ? name : found->second;
    };
    std::set<String> signals = {"reset", "clk", "unused"};
    for (size_t k = 1; k < names.size(); k++)
        signals.insert(written(names[k]));
    const String module = written(names.front());
    const String name = Verilog_module_name(module, signals);
    if (name != module)
        kelm_report("WARNING: the module \"" + module + "\" has the name of one of its signals, which Verilator " +
                    "refuses: written \"" + name + "\" in " + file);
}

// Calls the writers of the requested targets in the fixed order of a run.
// The documentation stays pending: the CPU time line completes it.
void generate_outputs(target_files& files, const target_writers& writers)
{
    if (!some_output_requested()) {
        kelm_report("Warning: no outputs required : only generation of .log file ...");
        return;
    }
    if (show_mode)
        std::cout << "GENERATION" << std::endl;
    using plain_writer = std::function<void(std::ostream&)>;
    using renaming_writer = std::function<void(std::ostream&, const bdd_written_names&)>;
    // The warnings name the files without their folder.
    const String& path = files.base_name();
    const String base = path.substr(path.rfind('/') + 1);
    auto write = [&files](const String& extension, const plain_writer& writer, bool keep_pending = false) {
        files.write(
            extension,
            [&writer](std::ostream& out) {
                if (writer)
                    writer(out);
            },
            keep_pending);
    };
    auto write_renamed = [&](const String& extension, std::optional<target_language> language,
                             const renaming_writer& writer) {
        const bdd_written_names renamed = renamings_for(writers, language, base + extension);
        write(extension, [&](std::ostream& out) {
            if (writer)
                writer(out, renamed);
        });
    };
    if (sc_mode) {
        if (equ_mode)
            kelm_report("SC generation is incompatible with the equationnal compilation mode");
        else
            write(".sc", writers.sc);
    }
    // The equational TEV writer writes no name.
    if (tev_mode)
        write_renamed(".ba", equ_mode ? std::nullopt : std::optional(target_language::tev), writers.tev);
    if (esterel_mode)
        write_renamed(".strl", target_language::esterel, writers.esterel);
    if (lustre_mode)
        write_renamed(".lus", target_language::lustre, writers.lustre);
    if (blif_mode)
        write(".blif", writers.blif);
    if (vm_mode)
        write_renamed(".vm", target_language::vemo, writers.vm);
    if (internal_mode && !equ_mode)
        write(".fba", writers.fba);
    if (c_mode) {
        const bdd_written_names renamed = renamings_for(writers, target_language::c, base + ".c and " + base + ".h");
        files.write_pair(".c", ".h", [&](std::ostream& c_file, std::ostream& h_file) {
            if (writers.c)
                writers.c(c_file, h_file, renamed);
        });
    }
    if (ino_mode)
        write_renamed(".ino", target_language::arduino, writers.ino);
    if (vhdl_mode)
        write_renamed(".vhd", target_language::vhdl, writers.vhdl);
    if (doc_mode)
        write(".doc", writers.doc, true);
    // Last: its covers may build nodes that no other target may see.
    if (verilog_mode) {
        const bdd_written_names renamed = renamings_for(writers, target_language::verilog, base + ".v");
        report_verilog_module_name(writers.names, renamed, base + ".v");
        write(".v", [&](std::ostream& out) {
            if (writers.verilog)
                writers.verilog(out, renamed);
        });
    }
}

// The BDD clean-up after a compilation, skipped when noarrange_mode is set.
void clean_up_and_reorder(std::ostream& log, const std::function<long()>& node_count,
                          const std::function<void()>& clean, const std::function<void()>& reorder)
{
    if (noarrange_mode)
        return;
    if (show_mode)
        std::cout << "RE-ENUMERATION of BDD variables" << std::endl;
    if (explain_mode)
        log << "RE-ENUMARATION of BDD variables" << std::endl
            << "  before garbage collector: " << node_count() << " BDD nodes" << std::endl;
    clean();
    if (explain_mode)
        log << "  after garbage collector: " << node_count() << " BDD nodes" << std::endl;
    reorder();
    if (explain_mode)
        log << "  after scheduling: " << node_count() << " BDD nodes" << std::endl << std::endl;
}

// The reactions of -run, read before compiling so that a faulty file stops
// the run at once.
std::vector<run_reaction> read_reactions(const tpen_fichier& chart)
{
    std::vector<run_reaction> reactions;
    std::ifstream in(run_file);
    if (!in)
        kelm_fail("ERROR: cannot read the reactions file \"" + run_file +
                  "\"\n    --> break compilation processing ...");
    const String error = lis_reactions(chart, in, reactions);
    if (!error.empty())
        kelm_fail("ERROR: reactions file \"" + run_file + "\", " + error +
                  "\n    --> break compilation processing ...");
    return reactions;
}

// Writes the report of -run into the .run file, and to standard output under
// -show; warns when reactions were refused or their levels not shown.
void write_run(target_files& files, const std::function<run_summary(std::ostream&)>& run)
{
    std::ostringstream text;
    const run_summary summary = run(text);
    files.write(".run", [&text](std::ostream& out) { out << text.str(); });
    if (show_mode)
        std::cout << text.str() << std::flush;
    if (summary.not_run)
        kelm_report("WARNING: " + std::to_string(summary.not_run) + " of the " + std::to_string(summary.reactions) +
                    " reactions of \"" + run_file + "\" were not run (see the .run file)");
    if (summary.disagreements)
        kelm_report("WARNING: for " + std::to_string(summary.disagreements) + " of the " +
                    std::to_string(summary.reactions) + " reactions of \"" + run_file +
                    "\", firing the chart does not end where the automaton does (see the .run file)");
}

// Names that are no variable of the chart read as 0; each (name, text) once.
void report_unknown_names(tpen_BDD_fichier& bdd_chart)
{
    for (const std::pair<String, String>& unknown : bdd_chart.noms_inconnus_a_signaler())
        kelm_report("WARNING: unknown variable \"" + unknown.first + "\" in expression \"" + unknown.second +
                    "\", read as 0");
}

// Expressions that do not read as written: an ignored end, or "=1" within a
// receptivity. Found when the BDD form is built, reported once.
void report_partial_readings(const tpen_BDD_fichier& bdd_chart)
{
    for (const texte_ignore& t : bdd_chart.textes_ignores())
        kelm_report("WARNING: ignored text \"" + t.ignore + "\" in expression \"" + t.expression + "\", read as \"" +
                    t.lu + "\"");
    for (const String& text : bdd_chart.receptivites_lues_un())
        kelm_report("WARNING: receptivity \"" + text + "\" contains \"=1\", read as 1");
}

// Default mode: the automaton of the reachable situations.
void run_reachable_mode(tpen_BDD_fichier& chart, std::fstream& log, target_files& files,
                        const std::list<String>& impulse_outputs, const std::vector<run_reaction>& reactions)
{
    std::cerr << "RECHERCHE PAR ETAT ACCESSIBLES demande" << std::endl;
    // The clean-up lines print the automaton's node count; its manager takes
    // the policy of the chart's.
    chart.man()->Set_node_numbers_observed(explain_mode && !noarrange_mode);
    std::unique_ptr<FBA> fba = genere_FBA_symbolique(chart, log, some_output_requested() || explain_mode);
    // Action conditions are parsed by the compilation: report their unknown names after it.
    report_unknown_names(chart);

    FBA& automaton = *fba;
    clean_up_and_reorder(
        log, [&automaton] { return static_cast<long>(automaton.get_bdd_nodes_number()); },
        [&automaton] { automaton.bdd_garbage_collector(); }, [&automaton] { automaton.bdd_var_reorder(); });
    // No node number of the automaton's manager is printed from here on, so
    // its covers may go through other intermediate functions.
    automaton.get_manager()->Set_node_numbers_observed(false);
    if (explain_mode) {
        log << std::endl << "BOOLEAN AUTOMATON:" << std::endl << std::endl << std::flush;
        log << automaton;
    }

    const int level = optimisation_mode;
    const int altera = altera_mode;
    target_writers writers;
    writers.names = automaton.names_in_targets();
    writers.sc = [&](std::ostream& out) { automaton.SC_put(out, level); };
    writers.tev = [&](std::ostream& out, const bdd_written_names& renamed) { automaton.TEV_put(out, level, renamed); };
    writers.esterel = [&](std::ostream& out, const bdd_written_names& renamed) {
        automaton.ESTEREL_put(out, level, renamed);
    };
    writers.lustre = [&](std::ostream& out, const bdd_written_names& renamed) {
        automaton.LUSTRE_put(out, level, renamed);
    };
    writers.blif = [&](std::ostream& out) { automaton.BLIF_put(out, level); };
    writers.vm = [&](std::ostream& out, const bdd_written_names& renamed) { automaton.VM_put(out, level, renamed); };
    writers.fba = [&](std::ostream& out) { automaton.FBA_put(out, level); };
    writers.c = [&](std::ostream& c_file, std::ostream& h_file, const bdd_written_names& renamed) {
        automaton.c_put(c_file, h_file, level, renamed);
    };
    writers.ino = [&](std::ostream& out, const bdd_written_names& renamed) {
        std::list<String> impulsive = impulse_outputs;
        automaton.ino_put_grafcet(out, level, impulsive, renamed);
    };
    writers.vhdl = [&](std::ostream& out, const bdd_written_names& renamed) {
        automaton.VHDL_put(out, altera, level, renamed);
    };
    writers.doc = [&](std::ostream& out) { automaton.DOC_put(out, level); };
    writers.verilog = [&](std::ostream& out, const bdd_written_names& renamed) {
        automaton.VERILOG_put(out, level, renamed);
    };
    generate_outputs(files, writers);
    // Last: both build nodes in the managers, which no target may see.
    const std::list<String> impulses = chart.liste_outputs_impulsionnelles();
    if (dot_mode)
        files.write(".dot", [&](std::ostream& out) { DOT_put(automaton, out, level, impulses); });
    if (run_mode)
        write_run(files, [&](std::ostream& out) { return reactions_FBA_put(chart, automaton, reactions, impulses, out); });
    fba.reset();
}

// -equational: the equation automaton of set/reset registers.
void run_equational_mode(tpen_BDD_fichier& chart, std::fstream& log, target_files& files,
                         const std::list<String>& impulse_outputs, const std::vector<run_reaction>& reactions)
{
    std::cerr << "EQU_MODE demande" << std::endl;
    if (explain_mode)
        log << std::endl << "EFFECTIVE COMPILATION:" << std::endl;
    noms_inconnus_actions unknown_names;
    b_automaton* automaton = genere_systeme_equationnel(chart, log, &unknown_names);
    for (const std::pair<String, String>& unknown : unknown_names)
        kelm_report("WARNING: unknown variable \"" + unknown.first + "\" in expression \"" + unknown.second +
                    "\", read as 0");
    if (!automaton->make_sortable(show_mode, explain_mode, log)) {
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
    const String module = chart.mon_nom_module();
    clean_up_and_reorder(
        log, [manager]() -> long { return manager->Bdd_total_size(); }, [manager]() { manager->Bdd_gc(); },
        [manager]() { manager->Bdd_var_reorder(); });
    if (explain_mode) {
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
    const int level = optimisation_mode;
    target_writers writers;
    writers.names = a.names_in_targets(module);
    writers.tev = [&](std::ostream& out, const bdd_written_names&) { a.TEV_put(out, level, module); };
    writers.esterel = [&](std::ostream& out, const bdd_written_names& renamed) {
        a.ESTEREL_put(out, level, module, renamed);
    };
    writers.lustre = [&](std::ostream& out, const bdd_written_names& renamed) {
        a.LUSTRE_put(out, level, module, renamed);
    };
    writers.blif = [&](std::ostream& out) { a.BLIF_put(out, level, module); };
    writers.vm = [&](std::ostream& out, const bdd_written_names& renamed) { a.VM_put(out, level, module, renamed); };
    writers.c = [&](std::ostream& c_file, std::ostream& h_file, const bdd_written_names& renamed) {
        a.C_put(c_file, h_file, level, module, renamed);
    };
    writers.ino = [&](std::ostream& out, const bdd_written_names& renamed) {
        a.INO_put_grafcet(out, level, module, impulse_outputs, renamed);
    };
    writers.vhdl = [&](std::ostream& out, const bdd_written_names& renamed) {
        a.VHDL_put(out, altera_mode, module, renamed);
    };
    writers.doc = [&](std::ostream& out) { a.DOC_put(out, level, module); };
    writers.verilog = [&](std::ostream& out, const bdd_written_names& renamed) {
        a.VERILOG_put(out, level, module, renamed);
    };
    generate_outputs(files, writers);
    if (dot_mode)
        kelm_report("WARNING: -dot draws the reachable situations, which the equational mode does not explore: "
                    "no .dot file written");
    if (run_mode) {
        const std::list<String> impulses = chart.liste_outputs_impulsionnelles();
        write_run(files,
                  [&](std::ostream& out) { return reactions_equations_put(chart, a, reactions, impulses, out); });
    }
    delete automaton;
}

// "the outputs are numbered 0 to 3 (their position in the Output: section)":
// elements are identified by their position in their section.
String index_range(int count, const String& element, const String& section)
{
    if (count == 0)
        return "the chart has no " + element;
    return "the " + element + "s are numbered 0 to " + std::to_string(count - 1) + " (their position in the " +
           section + " section)";
}

// The chart checks in their fixed order: the first nine stop the run, the
// last three only warn.
void check_chart(const tpen_fichier& chart)
{
    String s = chart.verif_traitement_tout_type_etape_kelm();
    if (!s.empty())
        kelm_fail("ERROR: " + s + " not yet implemented ... \n   --> break compilation processing ...");
    if (!chart.verif_existence_etape_initiale())
        kelm_fail("ERROR: No initial step found !!!\n    --> break compilation processing ...");
    s = chart.verif_noms_identiques_etapes();
    if (!s.empty())
        kelm_fail("ERROR: Several steps have the same ident: \"" + s +
                  "\" !!!\n    --> break compilation processing ...");
    s = chart.verif_non_existence_receptivite_vide();
    if (!s.empty())
        kelm_fail("ERROR: transition: \"" + s + "\" is not defined !!!\n    --> break compilation processing ...");
    s = chart.verif_connexion_transition();
    if (!s.empty())
        kelm_fail("ERROR: transition: \"" + s + "\" is not connected !!!\n    --> break compilation processing ...");
    s = chart.verif_noms_entrees_sorties();
    if (!s.empty())
        kelm_fail("ERROR: " + s + " !!!\n    --> break compilation processing ...");
    int index = 0;
    s = chart.verif_outputs_des_actions(index);
    if (!s.empty())
        kelm_fail("ERROR: step: \"" + s + "\" has an action on output " + std::to_string(index) + ", but " +
                  index_range(chart.nbr_outputs(), "output", "Output:") +
                  " !!!\n    --> break compilation processing ...");
    String output, qualifier;
    s = chart.verif_qualificatifs_actions(output, qualifier);
    if (!s.empty())
        kelm_fail("ERROR: step: \"" + s + "\" has an action with qualifier \"" + qualifier + "\" on output \"" +
                  output + "\": stored, delayed and limited actions are not supported, only N and P actions are" +
                  " !!!\n    --> break compilation processing ...");
    s = chart.verif_etapes_des_transitions(index);
    if (!s.empty())
        kelm_fail("ERROR: transition: \"" + s + "\" lists step " + std::to_string(index) + ", but " +
                  index_range(chart.nbr_etapes(), "step", "Step:") + " !!!\n    --> break compilation processing ...");

    String other;
    s = chart.verif_aucune_superposition_transition(other);
    if (!s.empty())
        kelm_report("WARNING: transition: \"" + s + "\" shadows transition \"" + other +
                    "\" !!!\n    --> continuing ...");
    s = chart.verif_aucune_superposition_etape(other);
    if (!s.empty())
        kelm_report("WARNING: step: \"" + s + "\" shadows step \"" + other + "\" !!!\n    --> continuing ...");
    s = chart.verif_aucune_superposition_etape_transition(other);
    if (!s.empty())
        kelm_report("WARNING: transition: \"" + s + "\" shadows step \"" + other + "\" !!!\n    --> continuing ...");
}

} // namespace

// A fatal error of any stage: the stages below have unwound, so the log is
// flushed and closed and the pending target files are removed; the message
// is reported as the stage asked and the process ends with its status.
[[noreturn]] static void end_run(const kelm_error& error)
{
    if (error.reported_on() == kelm_error::channel::message_box)
        kelm_report(error.message());
    else
        std::cerr << error.message();
    std::cerr << error.then_on_standard_error() << std::flush;
    std::exit(error.status());
}

void run_compilation(const String& base)
{
    if (optimisation_mode == 0)
        noarrange_mode = 1;

    g_chrono chrono;
    chrono.Go();

    std::ifstream chart_file(base + ".gt");
    std::fstream log(base + ".log", std::ios::out | std::ios::trunc);
    target_files files(base, [](const String& file) { kelm_report("ERROR: cannot write " + file); });
    if (!log)
        files.cannot_write(base + ".log");
    // A folder opens as a stream but cannot be read: no chart either.
    std::error_code no_throw;
    if (!chart_file || std::filesystem::is_directory(base + ".gt", no_throw))
        kelm_fail("file " + base + ".gt" + " not found !\n    --> break compilation processing ...");

    if (show_mode)
        std::cout << "PARSING" << std::endl;
    gtFlexLexer scanner(&chart_file, &log);
    class_gt_parser parser;
    parser.scanner = &scanner;
    if (parser.parse(log, explain_mode) != 0 || !parser.result()) {
        String message = "file " + base + ".gt" + " not found or syntax error ...";
        const String where = parser.localisation_erreur(base + ".gt");
        if (!where.empty())
            message += "\n" + where;
        kelm_fail(message);
    }
    tpen_fichier& chart = *parser.result();

    // Receptivity and assertion errors of the BDD form come before the checks.
    tpen_BDD_fichier* bdd_chart = new tpen_BDD_fichier(&chart, bdd_policy{kelm_engine, true});
    report_unknown_names(*bdd_chart);
    report_partial_readings(*bdd_chart);

    // Taken before -simul adds outputs: the Arduino writers get the declared ones only.
    const std::list<String> impulse_outputs = chart.liste_outputs_impulsionnelles();
    if (show_mode)
        std::cout << "PARSING OK" << std::endl;

    check_chart(chart);
    if (svg_mode)
        files.write(".svg", [&chart](std::ostream& out) { SVG_put(out, gt_draw_chart(chart)); });
    const std::vector<run_reaction> reactions = run_mode ? read_reactions(chart) : std::vector<run_reaction>();

    if (step_mode)
        bdd_chart->force_garde_transitions();
    if (!no_interpreted_parallelism_check_mode) {
        String s = bdd_chart->check_interpreted_parallelism();
        if (!s.empty())
            kelm_fail("ERROR: \n" + s + "\n   --> break compilation processing ...");
    }

    if (simul_mode) {
        chart.export_etapes();
        bdd_chart->export_etapes();
    }
    chart.put(log);

    if (equ_mode)
        run_equational_mode(*bdd_chart, log, files, impulse_outputs, reactions);
    else
        run_reachable_mode(*bdd_chart, log, files, impulse_outputs, reactions);

    double seconds = chrono.Stop() / 1000.0;
    log << std::endl << "CPU computing time: " << seconds << " secondes" << std::endl;
    log.close();
    if (log.fail())
        files.cannot_write(base + ".log");

    if (doc_mode) {
        std::ostringstream line;
        line << "Temps CPU de compilation: " << seconds << " secondes" << std::endl << std::endl;
        files.finish(".doc", line.str());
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
    if (form->event_loop(chart_name) == winkelm_interface::quit_chosen)
        std::exit(0);
    try {
        run_compilation(chart_name);
    } catch (const kelm_error& error) {
        end_run(error);
    }
}

int main(int argc, char** argv)
{
    reset_mode_flags();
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
    // The window keeps its boxes: only a command-line run reads the environment.
    batch_mode = batch_asked_by_environment();
    for (int i = 2; i < argc; ++i) {
        if (String(argv[i]) == "-run") {
            if (i + 1 == argc) {
                std::cerr << "`-run' needs the name of a file of reactions: kelm <nom_fichier> -run <fichier>"
                          << std::endl
                          << std::endl;
                std::exit(1);
            }
            run_mode = 1;
            run_file = argv[++i];
            continue;
        }
        if (!apply_option(argv[i])) {
            std::cerr << "`" << argv[i] << "' option inconnue: tapez kelm -h pour en connaitre la liste" << std::endl
                      << std::endl;
            std::exit(1);
        }
    }
    try {
        run_compilation(chart_base_name(first));
    } catch (const kelm_error& error) {
        end_run(error);
    }
}
