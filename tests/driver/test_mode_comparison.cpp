// The two compilation modes side by side: ABC checks the sequential
// equivalence of their BLIF netlists over the common inputs and outputs, with
// every step exported (-simul) so that the situations are compared too. The
// charts where the modes agree are kept as such; the features that make them
// differ are pinned down one chart each.
#include "compil/equational_reference.h"
#include "equations/equation_fixture.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

using namespace kelm_test;

namespace {

enum verdict { equivalent, different, only_equational, only_reachable };

const char* verdict_text(verdict v)
{
    switch (v) {
    case equivalent:
        return "equivalent";
    case different:
        return "different";
    case only_equational:
        return "accepted by the equational mode only";
    case only_reachable:
        return "accepted by the reachable-situation mode only";
    }
    return "?";
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Inputs a, b (bool) and e (event); outputs o (bool) and p (event).
std::string chart(const std::string& steps, const std::string& transitions, const std::string& assertions = "")
{
    return "Name: m\nInput:\n\"a\": bool\n\"b\": bool\n\"e\": event\nEndInput:\nOutput:\n\"o\": bool\n"
           "\"p\": event\nEndOutput:\nStep:\n" +
           steps + "\nEndStep:\nTransition:\n" + transitions +
           "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n" + assertions + "\nEndAssertion:\n";
}

// Renames the input x of a netlist to x_raw and drives x from the raw inputs
// through the rows given, so that the netlist only sees the input valuations
// an assertion allows.
std::string constrain_input(std::string blif, const std::string& x, const std::string& names_block)
{
    const size_t line = blif.find(".inputs");
    const size_t end = blif.find('\n', line);
    std::string inputs = blif.substr(line, end - line) + " ";
    const size_t at = inputs.find(" " + x + " ");
    inputs.replace(at, x.size() + 2, " " + x + "_raw ");
    inputs.pop_back();
    blif.replace(line, end - line, inputs);
    blif.insert(blif.rfind(".end"), names_block + "\n");
    return blif;
}

struct comparison {
    std::string name;
    std::string chart;
    verdict expected;
    // Input to constrain and the .names block that drives it, when the chart has an assertion.
    std::string constrained_input;
    std::string constraint;
};

// Runs both modes on the chart, each in its own folder, and compares what they accept and write.
verdict compare(const scratch_dir& reachable, const scratch_dir& equational, const comparison& c, std::string& detail)
{
    write_file(reachable.file("m.gt"), c.chart);
    write_file(equational.file("m.gt"), c.chart);
    const run_result r = run_kelm(reachable.path(), {"m", "-simul", "-noipcheck", "-blif"});
    const run_result e = run_kelm(equational.path(), {"m", "-simul", "-noipcheck", "-blif", "-equational"});
    detail = "reachable: " + r.err + "\nequational: " + e.err;
    if (r.status != 0 || e.status != 0) {
        if (r.status != 0 && e.status == 0)
            return only_equational;
        if (r.status == 0 && e.status != 0)
            return only_reachable;
        return different;
    }
    std::string r_blif = read_file(reachable.file("m.blif"));
    std::string e_blif = read_file(equational.file("m.blif"));
    if (!c.constrained_input.empty()) {
        r_blif = constrain_input(r_blif, c.constrained_input, c.constraint);
        e_blif = constrain_input(e_blif, c.constrained_input, c.constraint);
    }
    write_file(reachable.file("r.blif"), r_blif);
    write_file(reachable.file("e.blif"), e_blif);
    std::string output;
    eq_fixture::run_command("cd " + quoted(reachable.path()) + " && berkeley-abc -c 'dsec r.blif e.blif'", output);
    detail += output;
    if (output.find("Networks are equivalent") != std::string::npos)
        return equivalent;
    if (output.find("NOT EQUIVALENT") != std::string::npos)
        return different;
    ADD_FAILURE() << c.name << ": ABC gave no verdict\n" << output;
    return different;
}

} // namespace

TEST(ModeComparison, ChartsOnWhichTheModesAgreeOrDiffer)
{
    const std::string lift = read_file(source_path("examples/lift.gt"));
    std::vector<comparison> cases = {
        {"door", read_file(source_path("examples/door.gt")), equivalent, "", ""},
        {"press: parallel branches", read_file(source_path("examples/press.gt")), equivalent, "", ""},
        // Within its assertion not (up and down); outside it the equational
        // mode fires nothing and the other follows its own functions.
        {"lift within its assertion", lift, equivalent, "up", ".names up_raw down up\n10 1"},
        {"lift outside its assertion", lift, different, "", ""},
        {"transient chain through an event and a pulse",
         chart("IS: 1 0 0\nNS: 2 0 100\nAction:\n0 \"N\" : \"b\"\n1 \"P\" : \"1\"\nEndAction:\nNS: 3 0 200\n"
               "Action:\n1 \"P\" : \"e\"\nEndAction:",
               "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (2) : \"e\",\n"
               "3 0 250 FR: (2) TO: (0) : \"not a\""),
         equivalent, "", ""},
        {"guarded transitions",
         chart("IS: 1 0 0\nNS: 2 0 100\nAction:\n0 \"N\" : \"1\"\n1 \"P\" : \"1\"\nEndAction:\nNS: 3 0 200",
               "1 0 50 FR: (0) TO: (1) : \"a:\",\n2 0 150 FR: (1) TO: (2) : \"e\",\n"
               "3 0 250 FR: (2) TO: (0) : \"X3:b\""),
         equivalent, "", ""},
        {"receptivity on a step activation",
         chart("IS: 1 0 0\nNS: 2 0 100\nIS: 3 100 0\nNS: 4 100 100\nAction:\n0 \"N\" : \"1\"\nEndAction:",
               "1 0 50 FR: (0) TO: (1) : \"a\",\n2 100 50 FR: (2) TO: (3) : \"RE2\",\n"
               "3 0 150 FR: (1) TO: (0) : \"b:\",\n4 100 150 FR: (3) TO: (2) : \"b:\""),
         equivalent, "", ""},
        {"guarded transition back to its own step",
         chart("IS: 1 0 0\nAction:\n1 \"P\" : \"1\"\nEndAction:", "1 0 50 FR: (0) TO: (0) : \"a:\""), equivalent,
         "", ""},
        // The reachable-situation mode emits by output type (bool: while
        // active, event: on activation), the equational one by qualifier
        // (N: while active, P: on activation).
        {"P action on a bool output",
         chart("IS: 1 0 0\nNS: 2 0 100\nAction:\n0 \"P\" : \"1\"\nEndAction:",
               "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"not a\""),
         different, "", ""},
        {"N action on an event output",
         chart("IS: 1 0 0\nNS: 2 0 100\nAction:\n1 \"N\" : \"1\"\nEndAction:",
               "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"not a\""),
         different, "", ""},
        // A step activated again while it stays active: the equational RE is
        // the entry into the step, the other mode's the firing into it.
        {"active step activated again",
         chart("IS: 1 0 0\nAction:\n1 \"P\" : \"1\"\nEndAction:\nIS: 2 0 100\nNS: 3 100 100",
               "1 0 50 FR: (1) TO: (0) : \"a:\",\n2 100 50 FR: (0) TO: (2) : \"b:\""),
         different, "", ""},
        // Always enabled, it fires at every level of a reaction: an
        // instability for the search, one firing per reaction for the equations.
        {"unguarded transition without upstream step",
         chart("IS: 1 0 0\nNS: 2 0 100", "1 0 50 FR:  TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"b:\""),
         only_equational, "", ""},
        // Step 1 is left and entered again by the guarded transition while
        // its unguarded one still holds: fired twice for the search, once
        // for the equations.
        {"step entered again under a receptive unguarded transition",
         chart("IS: 1 0 0\nNS: 2 0 100", "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (0) TO: (0) : \"b:\""),
         only_equational, "", ""},
        // An unguarded convergence that enters one of its own upstream steps:
        // a combinational loop the inputs do not cut, although the reaction
        // is stable (the other upstream step is left).
        {"unguarded convergence into one of its own steps",
         chart("IS: 1 0 0\nIS: 2 0 100", "1 0 50 FR: (0,1) TO: (0) : \"a\""), only_reachable, "", ""},
    };
    // Random charts whose N actions drive the bool output and P actions the event output.
    for (unsigned seed : {2u, 10u, 12u, 17u, 18u, 20u, 41u, 50u})
        cases.push_back({"random chart " + std::to_string(seed), eq_reference::random_chart(seed, true), equivalent,
                         "", ""});
    for (const comparison& c : cases) {
        scratch_dir reachable, equational;
        std::string detail;
        const verdict found = compare(reachable, equational, c, detail);
        EXPECT_EQ(verdict_text(found), std::string(verdict_text(c.expected))) << c.name << "\n" << detail << c.chart;
    }
}
