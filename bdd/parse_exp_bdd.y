/* Grammar of the boolean expressions: NOT binds tightest, then AND, then OR,
   XOR and XNOR; binary operators group from the left. The first rule accepts
   as soon as a whole expression is followed by a token that cannot continue
   it, so the rest of the text is not read. */
%define api.prefix {exp_bdd}
%define api.pure full
%define api.value.type {int}
%define api.token.prefix {EXP_BDD_}

%code top {
#include "parse_exp_bdd.h"

#include "Stringpp.h"
#include "kelm_reporter.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
static class_exp_bdd_parser& P()
{
    return *exp_bdd_current_parser;
}
}

%token OR 258
%token AND 259
%token XOR 260
%token XNOR 261
%token UNUSED_262 262
%token UNUSED_263 263
%token NOT 264
%token OPEN 265
%token CLOSE 266
%token PRIO_OPEN 267
%token PRIO_CLOSE 268
%token NAME 269
%token ZERO 270
%token ONE 271

%start start

%%

start:
    marked
        {
            delete P().result;
            P().result = new bdd(P().values[$1]);
            // A token read after the expression, and the text after it, stay unread.
            if (yychar > EXP_BDD_YYEOF)
                P().ignored = P().token + P().input;
            YYACCEPT;
        }
    ;

marked:
    priority expr
        {
            P().prio_value = $1;
            $$ = $2;
        }
    ;

priority:
    %empty
        { $$ = 0; }
    | PRIO_OPEN value PRIO_CLOSE
        { $$ = $2; }
    ;

value:
    ZERO
        {
            if (!P().quiet)
                report_diagnostic("parsing error in expression: \"0\" is not a correct priority value ...");
            YYABORT;
        }
    | ONE
        { $$ = 1; }
    | NAME
        {
            const String& text = P().texts[$1];
            if (text == "other" || text == "default") {
                $$ = -1;
            } else if (checkuint(text)) {
                $$ = Stoi(text);
            } else {
                if (!P().quiet)
                    report_diagnostic("parsing error in expression: name \"" + text +
                                      "\" is not a correct priority value ...");
                YYABORT;
            }
        }
    ;

expr:
    expr OR term
        { $$ = P().keep(P().manager->Bdd_or(P().values[$1], P().values[$3])); }
    | expr XOR term
        { $$ = P().keep(P().manager->Bdd_xor(P().values[$1], P().values[$3])); }
    | expr XNOR term
        { $$ = P().keep(P().manager->Bdd_xnor(P().values[$1], P().values[$3])); }
    | term
    ;

term:
    term AND factor
        { $$ = P().keep(P().manager->Bdd_and(P().values[$1], P().values[$3])); }
    | factor
    ;

factor:
    OPEN expr CLOSE
        { $$ = $2; }
    | NOT factor
        { $$ = P().keep(P().manager->Bdd_not(P().values[$2])); }
    | NAME
        { $$ = P().variable($1); }
    | ZERO
        { $$ = P().keep(P().manager->Bdd_zero()); }
    | ONE
        { $$ = P().keep(P().manager->Bdd_one()); }
    ;

%%
