// Whole outputs of the automaton's dumps and text writers for two small
// automata, compared byte for byte with files worked out by hand.
#include "fba/fba_fixtures.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace fba_test;
using kelm_test::read_file;
using kelm_test::source_path;

namespace {

using writer = std::function<void(const FBA&, std::ostream&, int)>;

struct named_writer {
    const char* extension;
    writer write;
};

const named_writer text_writers[] = {
    {"fba", [](const FBA& f, std::ostream& o, int l) { f.FBA_put(o, l); }},
    {"sc", [](const FBA& f, std::ostream& o, int l) { f.SC_put(o, l); }},
    {"lus", [](const FBA& f, std::ostream& o, int l) { f.LUSTRE_put(o, l); }},
    {"strl", [](const FBA& f, std::ostream& o, int l) { f.ESTEREL_put(o, l); }},
    {"vm", [](const FBA& f, std::ostream& o, int l) { f.VM_put(o, l); }},
    {"ba", [](const FBA& f, std::ostream& o, int l) { f.TEV_put(o, l); }},
    {"doc", [](const FBA& f, std::ostream& o, int l) { f.DOC_put(o, l); }},
};

struct golden_case {
    const char* name;
    chart (*make)();
    int level;
};

const golden_case golden_cases[] = {
    {"door", door_chart, 0},
    {"press", press_chart, 1},
};

std::string golden(const std::string& file)
{
    return read_file(source_path("tests/golden/fba/" + file));
}

} // namespace

TEST(FbaGolden, LogDump)
{
    for (const golden_case& c : golden_cases) {
        auto fba = build(c.make());
        std::ostringstream out;
        out << *fba;
        EXPECT_EQ(out.str(), golden(std::string(c.name) + ".dump")) << c.name;
    }
}

TEST(FbaGolden, TextWriters)
{
    for (const golden_case& c : golden_cases) {
        for (const named_writer& w : text_writers) {
            auto fba = build(c.make());
            std::ostringstream out;
            w.write(*fba, out, c.level);
            const std::string file = std::string(c.name) + ".O" + std::to_string(c.level) + "." + w.extension;
            EXPECT_EQ(out.str(), golden(file)) << file;
        }
    }
}
