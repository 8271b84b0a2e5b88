// Fuzz target: the .gt reader on raw bytes. Whatever the bytes, the reader
// answers 0, 1 or 2; a chart it accepts, written back as .gt text, reads
// again into an equal chart, and its dump into the log completes. An
// accepted chart whose texts all parse then goes through the BDD form, the
// checks and the interpreted-parallelism check, as a run does.
#include "gt_round_trip.h"

#include "kelm_compil.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <sstream>

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "fuzz_gt_reader: %s %s\n", what, detail.c_str());
    std::abort();
}

// True when the BDD form of chart can be built: a text that does not parse
// would end the process there, as it ends a run.
bool texts_parse(const tpen_fichier& chart)
{
    bddpp_manager scratch;
    auto parses = [&scratch](const String& text) {
        int prio = 0;
        int error = 0;
        scratch.Parse_expression(text, &prio, &error);
        return error == 0;
    };
    for (const tpen_transition& t : chart.ma_table_transitions()) {
        const int colon = find(t.receptivite, ":");
        if (colon < 0 ? !contains(t.receptivite, "=1") && !parses(t.receptivite)
                      : !parses(my_before(t.receptivite, colon)) || !parses(my_after(t.receptivite, colon + 1)))
            return false;
    }
    for (const String& a : chart.ma_table_assertions())
        if (!parses(a))
            return false;
    return true;
}

void run_stages(tpen_fichier& chart)
{
    tpen_BDD_fichier form(&chart);
    form.noms_inconnus_a_signaler();
    if (!chart.verif_traitement_tout_type_etape_kelm().empty() || !chart.verif_existence_etape_initiale() ||
        !chart.verif_noms_identiques_etapes().empty() || !chart.verif_non_existence_receptivite_vide().empty() ||
        !chart.verif_connexion_transition().empty())
        return;
    String other;
    chart.verif_aucune_superposition_transition(other);
    chart.verif_aucune_superposition_etape(other);
    chart.verif_aucune_superposition_etape_transition(other);
    form.check_interpreted_parallelism();
    form.force_garde_transitions();
    form.check_interpreted_parallelism();
    chart.export_etapes();
    form.export_etapes();
    std::ostringstream log;
    form.put(log);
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
    gt_reading first = read_gt_text(text, 1);
    if (first.status < 0 || first.status > 2)
        finding("status out of range");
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

    if (texts_parse(*first.chart))
        run_stages(*first.chart);
    return 0;
}
