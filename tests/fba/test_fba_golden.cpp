// Whole outputs of the automaton's dumps and writers for three small
// automata, compared byte for byte with files worked out by hand.
#include "targets/target_writing.h"
#include "fba/fba_fixtures.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

using namespace fba_test;
using kelm_test::read_file;
using kelm_test::source_path;

namespace {

// A golden case: its fixture builder, the level passed to every writer, the flag turning on the
// VHDL writer's altera flavour, and the impulsive action names that only the ino writer receives.
struct golden_case {
    const char* name;
    chart (*make)();
    int level;
    int altera;
    std::list<String> impulsive;
};

// Only press uses level 1, the altera flavour and impulsive actions; the other two cases use the
// defaults.
const golden_case golden_cases[] = {
    {"door", door_chart, 0, 0, {}},
    {"press", press_chart, 1, 1, {"beep", "alarm"}},
    {"bare", bare_chart, 0, 0, {}},
};

// Every file the writers produce for one case, by extension.
std::map<std::string, std::string> write_all(const FBA& f, const golden_case& c)
{
    // Writers keyed by file extension; the C target writes two streams and is handled separately
    // below.
    std::map<std::string, std::function<void(std::ostream&)>> writers = {
        {"fba", [&](std::ostream& o) { f.FBA_put(o, c.level); }},
        {"sc", [&](std::ostream& o) { put_target(f, target_id::sc, o, {c.level}); }},
        {"lus", [&](std::ostream& o) { put_target(f, target_id::lustre, o, {c.level}); }},
        {"strl", [&](std::ostream& o) { put_target(f, target_id::esterel, o, {c.level}); }},
        {"vm", [&](std::ostream& o) { put_target(f, target_id::vm, o, {c.level}); }},
        {"ba", [&](std::ostream& o) { put_target(f, target_id::tev, o, {c.level}); }},
        {"doc", [&](std::ostream& o) { put_target(f, target_id::doc, o, {c.level}); }},
        {"blif", [&](std::ostream& o) { put_target(f, target_id::blif, o, {c.level}); }},
        {"vhd", [&](std::ostream& o) { put_target(f, target_id::vhdl, o, {c.level, c.altera != 0}); }},
        {"v", [&](std::ostream& o) { put_target(f, target_id::verilog, o, {c.level}); }},
        {"ino", [&](std::ostream& o) { put_target(f, target_id::ino, o, {c.level, false, {}, c.impulsive}); }},
    };
    std::map<std::string, std::string> files;
    for (auto& w : writers) {
        std::ostringstream out;
        w.second(out);
        files[w.first] = out.str();
    }
    std::ostringstream c_file, h_file;
    put_target(f, target_id::c, {&c_file, &h_file}, {c.level});
    files["c"] = c_file.str();
    files["h"] = h_file.str();
    return files;
}

std::string golden(const std::string& file)
{
    // Golden files are read from tests/golden/fba in the source tree.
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

TEST(FbaGolden, EveryWriter)
{
    for (const golden_case& c : golden_cases) {
        auto fba = build(c.make());
        // The BLIF writer prints a line to standard output; it is captured so the check can
        // require that exact line once per pass.
        testing::internal::CaptureStdout();
        const auto files = write_all(*fba, c);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "BLIF_PUT terminated ...\n");
        for (const auto& f : files) {
            // Golden files are named case.Olevel.extension, e.g. press.O1.sc.
            const std::string file = std::string(c.name) + ".O" + std::to_string(c.level) + "." + f.first;
            EXPECT_EQ(f.second, golden(file)) << file;
        }
    }
}

// Writing must not change the automaton: a second pass gives the same files.
TEST(FbaGolden, WritersLeaveTheAutomatonUnchanged)
{
    // The press case, the one using every writer option.
    const golden_case& c = golden_cases[1];
    auto fba = build(c.make());
    testing::internal::CaptureStdout();
    const auto first = write_all(*fba, c);
    std::ostringstream dump_after;
    dump_after << *fba;
    const auto second = write_all(*fba, c);
    // The writers' printed output is discarded here; only the files and the dump matter.
    testing::internal::GetCapturedStdout();
    // Map equality compares every extension and its full content between the two passes.
    EXPECT_EQ(first, second);
    // The dump taken between the passes still matches the golden dump, so the first pass changed
    // nothing visible.
    EXPECT_EQ(dump_after.str(), golden("press.dump"));
}
