// Fuzz target: the .gt reader on raw bytes. Whatever the bytes, the reader
// answers 0, 1 or 2; a chart it accepts, written back as .gt text, reads
// again into an equal chart, and its dump into the log completes. What the
// reader writes on standard error is the qualifier notice or the syntax
// error message of the format, nothing else. An
// accepted chart then goes through the stages of a run: the BDD form, the
// checks, the interpreted-parallelism check and the transformations.
#include "gt_round_trip.h"

#include "chart_stages.h"
#include "kelm_error.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "fuzz_gt_reader: %s %s\n", what, detail.c_str());
    std::abort();
}

// Token names in token order, as the messages list them.
const std::vector<std::string> token_names = {
    "$end", "$undefined", "I_S", "N_S", "M_S", "B_M_S", "E_M_S", "E_S", "E_I_S", "S_E_S", "S_E_I_S", "DEUX_POINTS",
    "VIRGULE", "O_R", "A_N_D", "N_O_T", "P_R_E", "PARENTHESE_OUVRANTE", "PARENTHESE_FERMANTE", "NAME", "INPUT",
    "ENDINPUT", "OUTPUT", "ENDOUTPUT", "STEP", "ENDSTEP", "ACTION", "ENDACTION", "TRANSITION", "ENDTRANSITION", "TO",
    "FROM", "LIGNE", "ENDLIGNE", "LINK", "ENDLINKTABLE", "BEGINLINK", "CONVERGENCE", "DIVERGENCE", "ENDLINK",
    "ASSERTION", "ENDASSERTION", "IDENTS", "IDENTT", "NUMBER", "WORD", "STRING", "BOOL", "EVENT"};

// Position of the token name at the front of text, which it leaves behind.
int take_token(std::string& text)
{
    int best = -1;
    size_t length = 0;
    for (size_t i = 0; i < token_names.size(); ++i) {
        const std::string& name = token_names[i];
        if (name.size() > length && text.compare(0, name.size(), name) == 0) {
            best = static_cast<int>(i);
            length = name.size();
        }
    }
    text.erase(0, length);
    return best;
}

bool consume(std::string& text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

// "syntax error", or "syntax error, unexpected X" followed by one to four
// expected tokens in token order, none of them X.
bool syntax_message(std::string line)
{
    if (line == "syntax error")
        return true;
    if (!consume(line, "syntax error, unexpected "))
        return false;
    const int unexpected = take_token(line);
    if (unexpected < 0)
        return false;
    if (line.empty())
        return true;
    if (!consume(line, ", expecting "))
        return false;
    std::vector<int> expected;
    for (;;) {
        const int t = take_token(line);
        if (t < 0 || t == unexpected || (!expected.empty() && t <= expected.back()))
            return false;
        expected.push_back(t);
        if (line.empty())
            return expected.size() <= 4;
        if (!consume(line, " or "))
            return false;
    }
}

// Standard error of a parse: qualifier notices in pairs of lines, then the
// syntax error message when status is 1.
bool messages_of_the_format(const std::string& err, int status)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    size_t notices = status == 1 ? lines.size() - 1 : lines.size();
    if (status == 1 && (lines.empty() || !syntax_message(lines.back())))
        return false;
    if (notices % 2 != 0)
        return false;
    for (size_t i = 0; i < notices; i += 2) {
        const std::string& first = lines[i];
        if (first.compare(0, 7, "type : ") != 0 || first.size() < 31 ||
            first.compare(first.size() - 24, 24, " non encore implemente !") != 0 || lines[i + 1] != " remplace par : N")
            return false;
    }
    return true;
}

// The stages a run goes through after the reading, every transition guarded
// and the steps exported so that each stage has work: a refused chart ends
// them with its kelm_error, as it ends a run.
void run_stages(const std::string& text)
{
    struct : chart_stages_observer {
        void checked(const tpen_fichier&) override {}
    } observer;
    chart_settings settings;
    settings.step = true;
    settings.simul = true;
    std::istringstream in(text);
    std::ostringstream log;
    try {
        prepare_chart(in, "fuzz.gt", log, settings, bdd_policy(), observer);
    } catch (const kelm_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silence_standard_streams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream err;
    std::streambuf* silent = std::cerr.rdbuf(err.rdbuf());
    gt_reading first = read_gt_text(text, 1);
    std::cerr.rdbuf(silent);
    // The grammar is left-recursive: its stack never reaches its bound.
    if (first.status < 0 || first.status > 1)
        finding("status out of range");
    if (!messages_of_the_format(err.str(), first.status))
        finding("messages", err.str());
    if (first.status != 0)
        return 0;
    if (!first.chart)
        finding("accepted without a chart");
    // The grafcet reduction is the last trace line; only the stray bytes met
    // while looking for the end of the file may follow it.
    static const std::string last_trace = "1 --> grafcet cree\n";
    const size_t end_of_trace = first.log.rfind(last_trace);
    if (end_of_trace == std::string::npos ||
        first.log.find('\n', end_of_trace + last_trace.size()) != std::string::npos)
        finding("trace does not end with the grafcet reduction");

    std::ostringstream dump;
    first.chart->put(dump);

    const std::string written = chart_to_gt(*first.chart);
    gt_reading second = read_gt_text(written, 0);
    if (second.status != 0 || !second.chart)
        finding("written chart does not read again", written);
    const std::string difference = chart_difference(*first.chart, *second.chart);
    if (!difference.empty())
        finding("chart changed by a round trip:", difference);

    run_stages(text);
    return 0;
}
