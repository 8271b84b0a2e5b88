// Scanner, parser object and entry points of the boolean expression parser.
#include "parse_exp_bdd.h"

#include "parse_exp_bdd.tab.hpp"

#include "kelm_reporter.h"

#include <algorithm>

// The parser that exp_bddlex, exp_bdderror and the grammar actions read. Each constructor and each
// call of parse set it, and only the destructor of the parser it points to clears it.
class_exp_bdd_parser* exp_bdd_current_parser = nullptr;

class_exp_bdd_parser::class_exp_bdd_parser(bddpp_manager* m) : manager(m), prio_value(0), result(nullptr)
{
    // A parser is current from its construction on, before any parse. A parser constructed later
    // while this one lives takes the pointer over.
    exp_bdd_current_parser = this;
}

class_exp_bdd_parser::~class_exp_bdd_parser()
{
    // The parser owns result; before any successful parse it is null and the delete does nothing.
    delete result;
    // The pointer is cleared only when it is still this parser, so destroying an older parser does
    // not unhook a newer one.
    if (exp_bdd_current_parser == this)
        exp_bdd_current_parser = nullptr;
}

int class_exp_bdd_parser::parse(const String& text)
{
    // The pointer is set again here, so a parser that another one overtook can still parse.
    exp_bdd_current_parser = this;
    input = text;
    token.clear();
    prio_value = 0;
    // Every parse starts empty: the previous function, the kept values and texts, the unknown
    // names and the ignored end are dropped. Indices handed out by an earlier parse therefore no
    // longer mean anything.
    delete result;
    result = nullptr;
    values.clear();
    texts.clear();
    unknowns.clear();
    ignored.clear();
    // The generated parser's code comes back unchanged; its actions build through keep, keep_text
    // and variable.
    return exp_bddparse();
}

bdd class_exp_bdd_parser::bddexpression() const
{
    // Without a result, a default-constructed bdd comes back rather than a null dereference.
    return result ? *result : bdd();
}

int class_exp_bdd_parser::keep(const bdd& f)
{
    values.push_back(f);
    // The index is the function's position: the third function kept gets 2. The vector only grows,
    // so an index stays valid for the whole parse even when the storage moves.
    return static_cast<int>(values.size() - 1);
}

int class_exp_bdd_parser::keep_text(const String& text)
{
    texts.push_back(text);
    return static_cast<int>(texts.size() - 1);
}

int class_exp_bdd_parser::variable(int text_index)
{
    // text_index must come from keep_text during this parse.
    const String& name = texts[text_index];
    // A name the manager does not hold is recorded once, in the order it first appears; the linear
    // search keeps duplicates out.
    if (manager->Id_var_by_name(name) < 0 && std::find(unknowns.begin(), unknowns.end(), name) == unknowns.end())
        unknowns.push_back(name);
    // An unknown name is still asked of the manager by name, and the result is kept like any other
    // function.
    return keep(manager->Bdd_var_by_name(name));
}

namespace {
struct keyword {
    const char* text;
    int code;
};
// Whole tokens are compared as exact text, so spellings outside the table, such as "And", become
// names.
const keyword keywords[] = {
    {"or", EXP_BDD_OR},       {"OR", EXP_BDD_OR},          {"+", EXP_BDD_OR},    {"|", EXP_BDD_OR},
    {"and", EXP_BDD_AND},     {"AND", EXP_BDD_AND},        {".", EXP_BDD_AND},   {"&", EXP_BDD_AND},
    {"xor", EXP_BDD_XOR},     {"XOR", EXP_BDD_XOR},        {"xnor", EXP_BDD_XNOR}, {"XNOR", EXP_BDD_XNOR},
    {"not", EXP_BDD_NOT},     {"NOT", EXP_BDD_NOT},        {"!", EXP_BDD_NOT},   {"~", EXP_BDD_NOT},
    {"(", EXP_BDD_OPEN},      {"[", EXP_BDD_OPEN},         {")", EXP_BDD_CLOSE}, {"]", EXP_BDD_CLOSE},
    {"<", EXP_BDD_PRIO_OPEN}, {">", EXP_BDD_PRIO_CLOSE},   {"0", EXP_BDD_ZERO},  {"1", EXP_BDD_ONE},
};
} // namespace

int exp_bddlex(int* value)
{
    // There is no null check: the scanner must only run while a parser is current.
    class_exp_bdd_parser& p = *exp_bdd_current_parser;
    String rest;
    // The input is consumed as it is read: whatever follows the token becomes the new input.
    String token = next_Stringtoken(p.input, ' ', rest);
    p.input = rest;
    // A text of blanks only yields one blank: no token left.
    if (token == " ")
        token.clear();
    // token holds the text last read, the empty end included.
    p.token = token;
    *value = p.keep_text(token);
    // The empty token, stored like the others so that value stays a valid index, tells the grammar
    // the input is over.
    if (token.empty())
        return 0;
    // The first entry that matches gives the code: "and", "AND", "." and "&" all give EXP_BDD_AND.
    for (const keyword& k : keywords)
        if (token == k.text)
            return k.code;
    // Every other token, "*" included, reaches the grammar as a name.
    return EXP_BDD_NAME;
}

void exp_bdderror(const char* message)
{
    // Under quiet the message is dropped; parse's return code still reports the failure.
    if (exp_bdd_current_parser && exp_bdd_current_parser->quiet)
        return;
    report_diagnostic(message);
}

String Parse_ignored_text(const String& text)
{
    // These are the same early refusals as Parse_expression. "(a" has one '(' and no ')', so it
    // gives an empty answer without being parsed.
    if (text.empty() || contains(text, "/") || char_occurences(text, '(') != char_occurences(text, ')'))
        return "";
    // Which tokens are read does not depend on the names: a manager without
    // variables reads every name as 0 and creates no node.
    bddpp_manager scratch;
    // Constructing this parser makes it current, so this call must not run during another parse.
    class_exp_bdd_parser parser(&scratch);
    parser.quiet = true;
    // Both failure codes, 1 and 2, give an empty answer.
    if (parser.parse(text) != 0)
        return "";
    return parser.ignored_text();
}

bdd bddpp_manager::Parse_expression(const String& text, int* prio, int* error)
{
    // A null prio or error is pointed at a local, so the writes below never need a check.
    int prio_ignored = 0;
    int error_ignored = 0;
    if (!prio)
        prio = &prio_ignored;
    if (!error)
        error = &error_ignored;
    // The names are cleared first, so no early return leaves names from an earlier call.
    unknown_names.clear();
    *prio = 0;
    *error = 0;
    // Empty text is no error: it reads as the constant 0 with error 0.
    if (text.empty())
        return Bdd_zero();
    if (contains(text, "/")) {
        report_diagnostic("PARSING ERROR about expression: \"" + text + "\": / char detection!");
        *error = 1;
        return Bdd_zero();
    }
    // Only the counts are compared, so "a ) (" passes here and is left to the grammar; '[' and ']'
    // are not counted.
    if (char_occurences(text, '(') != char_occurences(text, ')')) {
        report_diagnostic("PARSING ERROR about expression: \"" + text + "\": bad parenthesing!");
        *error = 1;
        return Bdd_zero();
    }
    // The parser is bound to this manager, so variables are found among its names.
    class_exp_bdd_parser parser(this);
    *error = parser.parse(text);
    // The names are copied even on failure, so the caller sees those read before the error.
    unknown_names = parser.unknown_names();
    if (*error != 0) {
        report_diagnostic("PARSING ERROR about expression: \"" + text + "\"");
        return Bdd_zero();
    }
    *prio = parser.prio();
    // The function is copied out before the parser's destructor frees its result.
    return parser.bddexpression();
}

bdd bddpp_manager::Parse_expression(const String& text, int* error)
{
    int error_ignored = 0;
    if (!error)
        error = &error_ignored;
    int prio = 0;
    const bdd f = Parse_expression(text, &prio, error);
    // A nonzero priority is refused here with error 1 and the constant 0, though the parse itself
    // succeeded.
    if (prio != 0) {
        report_diagnostic("PARSING ERROR about expression: \"" + text + "\": unknown symbols '<' and '>' ");
        *error = 1;
        return Bdd_zero();
    }
    return f;
}
