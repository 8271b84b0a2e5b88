/*
 * Splits a -run report into one reported for each line that starts with "reaction ", and fills the
 * latest one from the lines after it. Lines before the first reaction are skipped, and run turns
 * true only on a "situation after" line.
 */
#include "driver/run_report.h"

#include <sstream>

std::vector<reported> parse_run(const std::string& text)
{
    std::vector<reported> reactions;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("reaction ", 0) == 0) {
            reactions.emplace_back();
            continue;
        }
        if (reactions.empty())
            continue;
        reported& r = reactions.back();
        const std::string before = "  situation before: ";
        if (line.rfind(before, 0) == 0)
            r.before = line.substr(before.size());
        const std::string after = "  situation after: ";
        if (line.rfind(after, 0) == 0) {
            r.run = true;
            r.after = line.substr(after.size());
        }
        for (const std::string head : {"  continuous outputs:", "  impulse outputs:"}) {
            if (line.rfind(head, 0) != 0)
                continue;
            std::istringstream pairs(line.substr(head.size()));
            std::string pair;
            // Each token holding '=' sets one output, so "door=1" gives outputs["door"] = 1.
            // Tokens without '=' are skipped, and a name that repeats keeps its last value.
            while (pairs >> pair)
                if (pair.find('=') != std::string::npos)
                    r.outputs[pair.substr(0, pair.find('='))] = std::stoi(pair.substr(pair.find('=') + 1));
        }
    }
    return reactions;
}
