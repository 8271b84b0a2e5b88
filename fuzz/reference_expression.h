// A second, independent reading of the boolean expressions of a chart: a
// scanner and a recursive-descent parser written from the description of the
// language, which tracks the stack the generated LALR parser would hold. The
// fuzz targets compare the engine's Parse_expression against it.
#ifndef KELM_FUZZ_REFERENCE_EXPRESSION_H
#define KELM_FUZZ_REFERENCE_EXPRESSION_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fuzz_ref {

struct expr {
    enum kind_t { ZERO, ONE, NAME, NOT, AND, OR, XOR, XNOR };
    kind_t kind = ZERO;
    std::string name;
    std::unique_ptr<expr> left;
    std::unique_ptr<expr> right;
};
using expr_ptr = std::unique_ptr<expr>;

expr_ptr leaf(expr::kind_t kind, const std::string& name = "");
expr_ptr unary(expr_ptr operand);
expr_ptr binary(expr::kind_t kind, expr_ptr left, expr_ptr right);

// Value of e where each name takes value(name).
bool evaluate(const expr& e, const std::function<bool(const std::string&)>& value);
// Names read as variables, in text order, each once.
void collect_names(const expr& e, std::vector<std::string>& names);

struct parse_outcome {
    enum status_t {
        EMPTY,     // empty text: the constant 0, no error
        ACCEPTED,  // tree holds the function, prio the priority
        PRECHECK,  // "/" or unbalanced "(" and ")"
        REFUSED,   // syntax error or bad priority value
        EXHAUSTED  // the parser stack would pass its bound
    };
    status_t status = EMPTY;
    int prio = 0;
    // A priority written with more digits than an int holds.
    bool prio_out_of_range = false;
    expr_ptr tree;
};

// Reads text as Parse_expression(text, &prio, &error) must; max_states is
// the number of states the LALR stack holds at most.
parse_outcome reference_parse(const std::string& text, int max_states = 9999);

} // namespace fuzz_ref

#endif
