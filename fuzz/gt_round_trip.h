// Reading a .gt text in process, writing a chart back as .gt text, and
// comparing two charts field by field: a chart read, written and read again
// must come back unchanged.
#ifndef KELM_FUZZ_GT_ROUND_TRIP_H
#define KELM_FUZZ_GT_ROUND_TRIP_H

#include "gt_norm.h"

#include <memory>
#include <string>

struct gt_reading {
    int status = -1;
    // What the scanner echoed and, with explain, the trace.
    std::string log;
    std::unique_ptr<tpen_fichier> chart;
};

gt_reading read_gt_text(const std::string& text, int explain);

// The chart as a .gt text that the reader turns into an equal chart.
std::string chart_to_gt(const tpen_fichier& chart);

// Empty when equal, else the first difference found.
std::string chart_difference(const tpen_fichier& a, const tpen_fichier& b);

// Makes std::cerr and std::cout swallow what the stages write, so that the
// fuzzer's own output stays readable and fast. Sanitizer reports use the
// file descriptors and are not affected.
void silence_standard_streams();

#endif
