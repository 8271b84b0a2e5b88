/*
 * Runs the .gt reader on a text held in memory, writes a parsed chart back out as .gt text, and
 * compares two charts field by field, so a fuzz target can read, write, read again and check that
 * nothing changed. read_gt_text connects a string stream to the generated scanner and a fresh
 * class_gt_parser, then moves the built chart out. chart_to_gt writes the sections in the order
 * Name, Input, Output, Step, Transition, Link, Assertion. chart_difference walks the fields in a
 * fixed order and stops at the first mismatch. silence_standard_streams points std::cout and
 * std::cerr at a sink that drops everything.
 */
#include "gt_round_trip.h"

#include "class_gt_parser.h"

#include <iostream>
#include <sstream>

gt_reading read_gt_text(const std::string& text, int explain)
{
    std::istringstream in(text);
    std::ostringstream log;
    // The scanner reads the chart from in and echoes to log; both are locals here, so they outlive
    // the parse that uses them.
    gtFlexLexer scanner(&in, &log);
    class_gt_parser parser;
    // Must be set before parse, which reaches the scanner only through this pointer; the
    // constructor has already made parser the current one that the grammar actions build into.
    parser.scanner = &scanner;
    gt_reading r;
    // 0 when the file was read, 1 on a syntax error, 2 when the parser stack is exhausted.
    r.status = parser.parse(log, explain);
    r.log = log.str();
    // Moved out before parser is destroyed at return; chart stays null when the header was never
    // read, so callers test it before use.
    r.chart = std::move(parser.chart);
    return r;
}

namespace {

// Indexed by step type minus ETAPE_IS, so step types must run consecutively from ETAPE_IS over
// these nine keywords.
const char* const step_keywords[] = {"IS:", "NS:", "MS:", "BMS:", "EMS:", "ES:", "EIS:", "SES:", "SEIS:"};

void put_declarations(std::ostream& out, const std::vector<gt_declaration_variables>& declarations)
{
    // Each declaration becomes one line, its name in double quotes and then its type; an empty
    // table writes nothing between the section markers.
    for (const gt_declaration_variables& d : declarations)
        out << "\"" << d.nom() << "\": " << d.typev() << "\n";
}

void put_step_list(std::ostream& out, const std::set<int>& steps)
{
    // An empty set writes nothing at all, not "()"; {2,5} gives "(2,5)" because the separator
    // turns from "(" to "," after the first number.
    if (steps.empty())
        return;
    const char* separator = "(";
    for (int s : steps) {
        out << separator << s;
        separator = ",";
    }
    out << ")";
}

} // namespace

std::string chart_to_gt(const tpen_fichier& chart)
{
    std::ostringstream out;
    out << "Name: " << chart.mon_nom_module() << "\nInput:\n";
    put_declarations(out, chart.ma_table_inputs());
    out << "EndInput:\nOutput:\n";
    put_declarations(out, chart.ma_table_outputs());
    out << "EndOutput:\nStep:\n";
    for (const tpen_etape& e : chart.ma_table_etapes()) {
        // Step line: keyword, name, then x and y; the Action block follows only when the step has
        // actions.
        out << step_keywords[e.type - ETAPE_IS] << " " << e.nom << " " << e.x << " " << e.y << "\n";
        if (e.actions.empty())
            continue;
        out << "Action:\n";
        for (const tpen_action& a : e.actions)
            out << a.ident_output << " \"" << a.convert_qualificatif() << "\" : \"" << a.condition << "\"\n";
        out << "EndAction:\n";
    }
    out << "EndStep:\nTransition:\n";
    // Transitions are joined by ",\n", so the last one ends with only the "\n" written after the
    // loop; with no transitions the section is one empty line.
    const char* separator = "";
    for (const tpen_transition& t : chart.ma_table_transitions()) {
        out << separator << t.numero << " " << t.x << " " << t.y << " FR: ";
        put_step_list(out, t.etapes_pre);
        out << " TO: ";
        put_step_list(out, t.etapes_post);
        out << " : \"" << t.receptivite << "\"";
        separator = ",\n";
    }
    out << "\nEndTransition:\nLink:\n";
    for (const lien_graphique& l : chart.ma_table_liens()) {
        // Any link type other than LIEN_CONVERGENCE is written as a divergence.
        out << "BeginLink: " << (l.type == LIEN_CONVERGENCE ? "Conv:" : "Div:") << "\n";
        for (const lien_graphique_elem& b : l.sousliens) {
            // A branch kind other than LIEN_TRANSITION is written as a step reference; its
            // coordinates follow as a blank-separated list closed by EndLine:.
            out << (b.kind == LIEN_TRANSITION ? "IdentT: " : "IdentS: ") << b.ident << " Line:";
            for (long c : b.coords)
                out << " " << c;
            out << " EndLine:\n";
        }
        out << "EndLink:\n";
    }
    out << "EndLinkTable:\nAssertion:\n";
    // Same joining as for transitions: ",\n" between quoted assertions, one "\n" after the last.
    separator = "";
    for (const String& a : chart.ma_table_assertions()) {
        out << separator << "\"" << a << "\"";
        separator = ",\n";
    }
    out << "\nEndAssertion:\n";
    return out.str();
}

namespace {

// Empty when equal, else "what index: a / b"; T must support == and be printable with operator<<.
template <class T> std::string differ(const char* what, size_t index, const T& a, const T& b)
{
    if (a == b)
        return "";
    std::ostringstream out;
    out << what << " " << index << ": " << a << " / " << b;
    return out.str();
}

std::string differ_sets(const char* what, size_t index, const std::set<int>& a, const std::set<int>& b)
{
    // Sets are printed through ensemble2S in the message.
    return a == b ? "" : std::string(what) + " " + std::to_string(index) + ": " + ensemble2S(a) + " / " + ensemble2S(b);
}

// Returns from the enclosing function with the first non-empty message, so checks run in the order
// written and the later ones are skipped.
#define KELM_FIRST_DIFFERENCE(expression)                                                                             \
    do {                                                                                                              \
        std::string d = (expression);                                                                                 \
        if (!d.empty())                                                                                               \
            return d;                                                                                                 \
    } while (0)

std::string declarations_difference(const char* what, const std::vector<gt_declaration_variables>& a,
                                    const std::vector<gt_declaration_variables>& b)
{
    // Sizes come first so the loop can index b with a's indices; the size message carries index 0.
    KELM_FIRST_DIFFERENCE(differ(what, 0, a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i) {
        KELM_FIRST_DIFFERENCE(differ(what, i, a[i].nom(), b[i].nom()));
        KELM_FIRST_DIFFERENCE(differ(what, i, a[i].typev(), b[i].typev()));
    }
    return "";
}

} // namespace

std::string chart_difference(const tpen_fichier& a, const tpen_fichier& b)
{
    // Checked in order: module, inputs, outputs, assertions, steps, transitions, links; the first
    // mismatch is the whole answer.
    KELM_FIRST_DIFFERENCE(differ("module", 0, a.mon_nom_module(), b.mon_nom_module()));
    KELM_FIRST_DIFFERENCE(declarations_difference("input", a.ma_table_inputs(), b.ma_table_inputs()));
    KELM_FIRST_DIFFERENCE(declarations_difference("output", a.ma_table_outputs(), b.ma_table_outputs()));
    // Counts are compared before the loop, so b's table is only indexed within range.
    KELM_FIRST_DIFFERENCE(differ("assertions", 0, a.nbr_assertions(), b.nbr_assertions()));
    for (int i = 0; i < a.nbr_assertions(); ++i)
        KELM_FIRST_DIFFERENCE(differ("assertion", i, a.ma_table_assertions()[i], b.ma_table_assertions()[i]));

    KELM_FIRST_DIFFERENCE(differ("steps", 0, a.nbr_etapes(), b.nbr_etapes()));
    for (int i = 0; i < a.nbr_etapes(); ++i) {
        const tpen_etape& s = a.ma_table_etapes()[i];
        const tpen_etape& t = b.ma_table_etapes()[i];
        KELM_FIRST_DIFFERENCE(differ("step type", i, s.type, t.type));
        KELM_FIRST_DIFFERENCE(differ("step name", i, s.nom, t.nom));
        KELM_FIRST_DIFFERENCE(differ("step x", i, s.x, t.x));
        KELM_FIRST_DIFFERENCE(differ("step y", i, s.y, t.y));
        KELM_FIRST_DIFFERENCE(differ_sets("step pre", i, s.transitions_pre, t.transitions_pre));
        KELM_FIRST_DIFFERENCE(differ_sets("step post", i, s.transitions_post, t.transitions_post));
        // Action counts must match before u walks b's actions alongside a's; action messages carry
        // the step index i, not the action's position.
        KELM_FIRST_DIFFERENCE(differ("step actions", i, s.actions.size(), t.actions.size()));
        auto u = t.actions.begin();
        for (const tpen_action& action : s.actions) {
            KELM_FIRST_DIFFERENCE(differ("action output", i, action.ident_output, u->ident_output));
            // Compares the stored qualificatif, not the text form that chart_to_gt writes.
            KELM_FIRST_DIFFERENCE(differ("action qualifier", i, action.qualificatif, u->qualificatif));
            KELM_FIRST_DIFFERENCE(differ("action condition", i, action.condition, u->condition));
            ++u;
        }
    }

    KELM_FIRST_DIFFERENCE(differ("transitions", 0, a.nbr_transitions(), b.nbr_transitions()));
    for (int i = 0; i < a.nbr_transitions(); ++i) {
        const tpen_transition& s = a.ma_table_transitions()[i];
        const tpen_transition& t = b.ma_table_transitions()[i];
        KELM_FIRST_DIFFERENCE(differ("transition number", i, s.numero, t.numero));
        KELM_FIRST_DIFFERENCE(differ("transition x", i, s.x, t.x));
        KELM_FIRST_DIFFERENCE(differ("transition y", i, s.y, t.y));
        KELM_FIRST_DIFFERENCE(differ("receptivity", i, s.receptivite, t.receptivite));
        KELM_FIRST_DIFFERENCE(differ_sets("transition pre", i, s.etapes_pre, t.etapes_pre));
        KELM_FIRST_DIFFERENCE(differ_sets("transition post", i, s.etapes_post, t.etapes_post));
    }

    KELM_FIRST_DIFFERENCE(differ("links", 0, a.nbr_liens(), b.nbr_liens()));
    for (int i = 0; i < a.nbr_liens(); ++i) {
        const lien_graphique& s = a.ma_table_liens()[i];
        const lien_graphique& t = b.ma_table_liens()[i];
        KELM_FIRST_DIFFERENCE(differ("link type", i, s.type, t.type));
        KELM_FIRST_DIFFERENCE(differ("link branches", i, s.sousliens.size(), t.sousliens.size()));
        auto u = t.sousliens.begin();
        for (const lien_graphique_elem& branch : s.sousliens) {
            KELM_FIRST_DIFFERENCE(differ("branch kind", i, branch.kind, u->kind));
            KELM_FIRST_DIFFERENCE(differ("branch sens", i, branch.sens, u->sens));
            KELM_FIRST_DIFFERENCE(differ("branch ident", i, branch.ident, u->ident));
            // Coordinates are compared as a whole and reported without their values.
            if (branch.coords != u->coords)
                return "branch coordinates " + std::to_string(i);
            ++u;
        }
    }
    return "";
}

namespace {

// A stream buffer that accepts and discards every character.
class null_buffer : public std::streambuf {
protected:
    // Returns a non-EOF value even for EOF, so the stream never sees a failed write and never sets
    // badbit.
    int overflow(int c) override { return traits_type::not_eof(c); }
    // Reports all n bytes as written.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

} // namespace

void silence_standard_streams()
{
    // Static, so the buffer outlives every later write through the two streams; only the stream
    // buffers change, the file descriptors stay untouched.
    static null_buffer sink;
    std::cerr.rdbuf(&sink);
    std::cout.rdbuf(&sink);
}
