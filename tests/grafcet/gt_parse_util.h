// Parsing a .gt text in the test process.
#ifndef KELM_GT_PARSE_UTIL_H
#define KELM_GT_PARSE_UTIL_H

#include "gt_norm.h"

#include <memory>
#include <string>

struct parsed_chart {
    int status = -1;
    // What the scanner echoed and, with explain, the trace.
    std::string log;
    std::string err;
    // Null when the header was not read.
    std::unique_ptr<tpen_fichier> chart;
};

parsed_chart parse_gt_text(const std::string& text, int explain = 0);

#endif
