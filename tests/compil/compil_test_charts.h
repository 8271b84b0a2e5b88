// Charts for the compilation tests, written as .gt text and read by the real reader.
#ifndef KELM_COMPIL_TEST_CHARTS_H
#define KELM_COMPIL_TEST_CHARTS_H

#include "gt_norm.h"
#include "kelm_compil.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace compil_test {

// The .gt text of a chart named "m" from the bodies of its sections (each
// entry of inputs and outputs on its own line, transitions and assertions
// separated by commas as the format wants).
std::string gt(const std::string& inputs, const std::string& outputs, const std::string& steps,
               const std::string& transitions, const std::string& assertions = "");

// The chart of a .gt text; null (and a failed test) when the text does not read.
std::unique_ptr<tpen_fichier> read_chart(const std::string& text);

// The engine of the charts that bdd_form builds: fast, but the algorithm
// tests run under each engine (under_each_engine).
extern bdd_engine engine_under_test;

// A parameterised test run once under each engine.
class under_each_engine : public testing::TestWithParam<bdd_engine> {
protected:
    void SetUp() override { engine_under_test = GetParam(); }
    void TearDown() override { engine_under_test = bdd_engine::fast; }
};
std::string engine_name(const testing::TestParamInfo<bdd_engine>& info);

// The BDD form of a .gt text, its manager under engine_under_test.
std::unique_ptr<tpen_BDD_fichier> bdd_form(const std::string& text);

// The BDD of an expression over the chart's variables (the text must parse).
bdd expr(tpen_BDD_fichier& chart, const std::string& text);

// The variable indices of the given names.
std::set<int> vars(const tpen_BDD_fichier& chart, std::initializer_list<const char*> names);

// A random chart of 2 to 4 steps ("1", "2", ...; the first initial, others
// now and then) and 1 to 4 transitions between random steps, guarded now and
// then, whose receptivities and action conditions read the bool inputs a and
// b, the event c and step activities; outputs o1, o2 (bool), p1, p2 (event).
// Coordinates put each step and transition on a row of its own, in file order.
// assertions: the body of the chart's Assertion section.
std::string random_chart(std::mt19937& random, const std::string& assertions = "");

// True when the reachable-situation mode compiles the chart of the .gt text:
// its alternatives are exclusive and the search succeeds from every
// situation it reaches.
bool reachable_mode_compiles(const std::string& text);

// The chart's verdict as the compilation would find it: PFI_STABLE when the
// search succeeds from every situation it reaches (listed in reached when
// given), otherwise the first failure, and in failing the situation where it
// happens.
int explore(tpen_BDD_fichier& chart, std::set<int>& failing, std::vector<std::set<int>>* reached = nullptr);

} // namespace compil_test

#endif
