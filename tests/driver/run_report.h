// The reactions that -run reports, read back from its .run file.
#ifndef KELM_TEST_RUN_REPORT_H
#define KELM_TEST_RUN_REPORT_H

#include <map>
#include <string>
#include <vector>

// One reaction as -run reports it: the situations before and after it and
// every output, or not run.
struct reported {
    bool run = false;
    std::string before;
    std::string after;
    std::map<std::string, int> outputs;
};

std::vector<reported> parse_run(const std::string& text);

#endif
