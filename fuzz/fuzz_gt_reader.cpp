// Fuzz target: the .gt reader on raw bytes. Whatever the bytes, the reader
// answers 0, 1 or 2; a chart it accepts, written back as .gt text, reads
// again into an equal chart, and its dump into the log completes.
#include "gt_round_trip.h"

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
    return 0;
}
