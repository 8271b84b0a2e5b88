// Parser of the boolean expressions of a chart (receptivities, assertions,
// action conditions) into functions of a BDD manager, with an optional
// priority "< value >" written in front.
#ifndef KELM_PARSE_EXP_BDD_H
#define KELM_PARSE_EXP_BDD_H

#include "bddpp.h"

#include <vector>

// One parse. Constructing a parser makes it the current one: the scanner and
// the grammar actions reach it through exp_bdd_current_parser, so parses
// must not overlap.
class class_exp_bdd_parser {
public:
    explicit class_exp_bdd_parser(bddpp_manager* manager);
    ~class_exp_bdd_parser();
    class_exp_bdd_parser(const class_exp_bdd_parser&) = delete;
    class_exp_bdd_parser& operator=(const class_exp_bdd_parser&) = delete;

    // 0 on success, 1 on a refused text, 2 when the parser stack is exhausted.
    int parse(const String& text);
    // The function parsed (an empty handle before a successful parse).
    bdd bddexpression() const;
    int prio() const { return prio_value; }
    // Names read as variables that the manager does not hold, each once.
    const std::vector<String>& unknown_names() const { return unknowns; }
    // After a successful parse, the end of the text that it did not read
    // (from the first token that cannot continue the expression); empty when
    // the whole text was read.
    const String& ignored_text() const { return ignored; }

    // Used by the scanner and the grammar actions. Semantic values are
    // indices into values (functions) or texts (token texts).
    int keep(const bdd& f);
    int keep_text(const String& text);
    int variable(int text_index);

    bddpp_manager* manager;
    String input;
    String token;
    int prio_value;
    bdd* result;
    std::vector<bdd> values;
    std::vector<String> texts;
    std::vector<String> unknowns;
    String ignored;
    // Set by the caller: a refused text writes no message.
    bool quiet = false;
};

extern class_exp_bdd_parser* exp_bdd_current_parser;

// The scanner: next token code of the current parser's input (0 at the end);
// value receives the index of the token's text.
int exp_bddlex(int* value);
int exp_bddparse();
void exp_bdderror(const char* message);

// The end of text that Parse_expression leaves unread: the parse stops after
// the first whole expression, so in "a b" and "a * b" the text from "b" and
// from "*" is ignored. Empty when the whole text is read and when the text
// does not parse. Writes nothing and touches no manager of the caller.
String Parse_ignored_text(const String& text);

#endif
