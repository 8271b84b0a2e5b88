/* Grammar of .gt chart files. Each reduction builds its part of the chart and,
   in explain mode, first writes its trace line to the log. */
%define api.prefix {gt}
%define parse.error custom
%expect 0

%code requires {
#include "gt_norm.h"
#include <list>
}

%code {
#include "class_gt_parser.h"
#include "kelm_reporter.h"

#include <iostream>
#include <limits>

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

int gtlex();
void gterror(const char* message);

namespace {

// One trace line: "a --> message", or "a,b --> message" for a variant b.
void trace(int a, int b, const String& message)
{
    class_gt_parser* parser = current_gt_parser;
    if (!parser || !parser->explain || !parser->log)
        return;
    *parser->log << a;
    if (b != 1)
        *parser->log << "," << b;
    *parser->log << " --> " << message << std::endl;
}

// Value of a digit string; a value beyond the type saturates rather than wraps.
template <class T> T decimal_value(const String& digits)
{
    const T max = std::numeric_limits<T>::max();
    T value = 0;
    for (char c : digits) {
        T digit = c - '0';
        if (value > (max - digit) / 10)
            return max;
        value = value * 10 + digit;
    }
    return value;
}

String unquote(const String& text)
{
    return substitute_char(text, '"', "");
}

// The qualifiers the compilation handles: N (continuous) and P (pulse).
bool qualificatif_traite(const String& text)
{
    return text == "N" || text == "P";
}

tpen_fichier* chart()
{
    return current_gt_parser ? current_gt_parser->chart.get() : nullptr;
}

} // namespace
}

%union {
    int ival;
    long lval;
    String* str;
    gt_declaration_variables* decl;
    std::list<gt_declaration_variables>* decls;
    tpen_etape* etape;
    std::list<tpen_etape>* etapes;
    tpen_action* action;
    std::list<tpen_action>* actions;
    tpe_transition* trans;
    std::list<tpe_transition>* transs;
    std::list<int>* ints;
    std::list<long>* longs;
    tpe_graphique* graph;
    lien_graphique_elem* elem;
    std::list<lien_graphique_elem>* elems;
    lien_graphique* lien;
    std::list<lien_graphique>* liens;
    std::list<String>* strs;
}

%token I_S N_S M_S B_M_S E_M_S E_S E_I_S S_E_S S_E_I_S
%token DEUX_POINTS VIRGULE O_R A_N_D N_O_T P_R_E PARENTHESE_OUVRANTE PARENTHESE_FERMANTE
%token NAME INPUT ENDINPUT OUTPUT ENDOUTPUT STEP ENDSTEP ACTION ENDACTION
%token TRANSITION ENDTRANSITION TO FROM LIGNE ENDLIGNE
%token LINK ENDLINKTABLE BEGINLINK CONVERGENCE DIVERGENCE ENDLINK ASSERTION ENDASSERTION
%token IDENTS IDENTT NUMBER WORD STRING BOOL EVENT

%type <str> NUMBER WORD STRING nom_module identword chaine_condition_recep assertion qualificatif
%type <ival> type_etape ident_etape xpos_etape ypos_etape ident_output
%type <ival> ident_transition xpos_transition ypos_transition
%type <lval> coord lcoord
%type <decl> inoutput
%type <decls> liste_inoutput def_inputs def_outputs
%type <etape> step
%type <etapes> liste_steps
%type <action> action_associee
%type <actions> l_actions_associees
%type <trans> transition
%type <transs> liste_transitions def_transitions
%type <ints> liste_etapes_p liste_etapes_s sous_liste_etapes
%type <longs> suite_graphique
%type <graph> graphique
%type <elem> lien_graph_elem
%type <elems> liste_liens_graphiques_elem
%type <lien> lien_graph
%type <liens> liste_liens_graphiques def_liens_graphiques
%type <strs> liste_assertion def_assertions

%destructor { delete $$; } <str> <decl> <decls> <etape> <etapes> <action> <actions> <trans> <transs>
%destructor { delete $$; } <ints> <longs> <graph> <elem> <elems> <lien> <liens> <strs>

%%

grafcet
    : entete corps
        { trace(1, 1, "grafcet cree"); }
    ;

entete
    : NAME nom_module def_inputs def_outputs
        {
            trace(2, 1, "entete et table bdd cree");
            current_gt_parser->chart.reset(new tpen_fichier($2, $3, $4));
            delete $2;
            delete $3;
            delete $4;
        }
    ;

nom_module
    : WORD
        { trace(3, 1, *$1); $$ = new String(unquote(*$1)); delete $1; }
    ;

def_inputs
    : INPUT liste_inoutput ENDINPUT
        { trace(4, 1, "definition de la liste des inputs"); $$ = $2; }
    ;

liste_inoutput
    : %empty
        { trace(5, 1, "liste inoutput vide"); $$ = new std::list<gt_declaration_variables>; }
    | liste_inoutput inoutput
        { trace(5, 2, "ajoute inoutput liste"); $1->push_back(*$2); delete $2; $$ = $1; }
    ;

inoutput
    : identword DEUX_POINTS BOOL
        { trace(6, 1, "input/output bool"); $$ = new gt_declaration_variables("bool", *$1); delete $1; }
    | identword DEUX_POINTS EVENT
        { trace(6, 2, "input/output event"); $$ = new gt_declaration_variables("event", *$1); delete $1; }
    ;

identword
    : STRING
        { trace(7, 1, *$1); $$ = new String(unquote(*$1)); delete $1; }
    ;

def_outputs
    : OUTPUT liste_inoutput ENDOUTPUT
        { trace(8, 1, "definition de la liste des outputs"); $$ = $2; }
    ;

corps
    : def_steps def_transitions def_liens_graphiques def_assertions
        {
            trace(9, 1, "corps cree");
            if (chart())
                chart()->parse_body($2, $3, $4);
            delete $2;
            delete $3;
            delete $4;
        }
    ;

def_steps
    : STEP liste_steps ENDSTEP
        {
            trace(10, 1, "definition table etape");
            if (chart())
                chart()->parse_etapes($2);
            delete $2;
        }
    ;

liste_steps
    : %empty
        { trace(11, 1, "generation liste vide d'etapes"); $$ = new std::list<tpen_etape>; }
    | liste_steps step
        { trace(11, 2, "ajoute etape liste"); $1->push_back(*$2); delete $2; $$ = $1; }
    ;

step
    : type_etape ident_etape xpos_etape ypos_etape ACTION l_actions_associees ENDACTION
        { trace(12, 1, "genere etape"); $$ = new tpen_etape($1, $2, $3, $4, $6); delete $6; }
    | type_etape ident_etape xpos_etape ypos_etape
        { trace(12, 2, "genere etape"); $$ = new tpen_etape($1, $2, $3, $4, nullptr); }
    ;

xpos_etape
    : NUMBER
        { trace(13, 1, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

ypos_etape
    : NUMBER
        { trace(14, 1, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

ident_etape
    : NUMBER
        { trace(16, 2, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

type_etape
    : I_S       { trace(15, 1, "etape de type IS"); $$ = ETAPE_IS; }
    | N_S       { trace(15, 2, "etape de type NS"); $$ = ETAPE_NS; }
    | M_S       { trace(15, 3, "etape de type MS"); $$ = ETAPE_MS; }
    | B_M_S     { trace(15, 4, "etape de type BMS"); $$ = ETAPE_BMS; }
    | E_M_S     { trace(15, 5, "etape de type EMS"); $$ = ETAPE_EMS; }
    | E_S       { trace(15, 5, "etape de type ES"); $$ = ETAPE_ES; }
    | E_I_S     { trace(15, 5, "etape de type EIS"); $$ = ETAPE_EIS; }
    | S_E_S     { trace(15, 5, "etape de type SES"); $$ = ETAPE_SES; }
    | S_E_I_S   { trace(15, 5, "etape de type SEIS"); $$ = ETAPE_SEIS; }
    ;

l_actions_associees
    : %empty
        { trace(17, 1, "generation liste vide d'actions associee"); $$ = new std::list<tpen_action>; }
    | l_actions_associees action_associee
        { trace(17, 2, "ajoute action liste (actions associees)"); $1->push_back(*$2); delete $2; $$ = $1; }
    ;

action_associee
    : ident_output qualificatif DEUX_POINTS chaine_condition_recep
        {
            trace(18, 1, "reconnaissance action associee");
            $$ = new tpen_action($1, *$2 == "P" ? ACTION_P : ACTION_N, *$4);
            // The checks refuse the chart with the qualifier as written.
            if (!qualificatif_traite(*$2))
                $$->qualificatif_non_traite = *$2;
            delete $2;
            delete $4;
        }
    ;

ident_output
    : NUMBER
        { trace(19, 1, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

qualificatif
    : STRING
        {
            trace(19, 2, *$1);
            $$ = new String(unquote(*$1));
            delete $1;
            if (!qualificatif_traite(*$$))
                report_diagnostic("type : " + *$$ + " non encore implemente !\n remplace par : N");
        }
    ;

chaine_condition_recep
    : STRING
        { trace(20, 1, *$1); $$ = new String(unquote(*$1)); delete $1; }
    ;

def_transitions
    : TRANSITION liste_transitions ENDTRANSITION
        { trace(24, 1, "definition table transition"); $$ = $2; }
    ;

liste_transitions
    : %empty
        { trace(25, 1, "generation liste de transition vide"); $$ = new std::list<tpe_transition>; }
    | transition
        { trace(25, 2, "ajoute transition liste"); $$ = new std::list<tpe_transition>(1, *$1); delete $1; }
    | liste_transitions VIRGULE transition
        { trace(25, 3, "ajoute transition liste"); $1->push_back(*$3); delete $3; $$ = $1; }
    ;

transition
    : ident_transition xpos_transition ypos_transition FROM liste_etapes_p TO liste_etapes_s DEUX_POINTS
      chaine_condition_recep
        {
            trace(26, 1, "genere transition avec receptivite");
            $$ = new tpe_transition($1, $2, $3, *$5, *$7, *$9);
            delete $5;
            delete $7;
            delete $9;
        }
    ;

ident_transition
    : NUMBER
        { trace(27, 1, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

xpos_transition
    : NUMBER
        { trace(28, 1, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

ypos_transition
    : NUMBER
        { trace(29, 1, *$1); $$ = decimal_value<int>(*$1); delete $1; }
    ;

liste_etapes_p
    : %empty
        { trace(30, 1, "generation liste des etapes preced vide"); $$ = new std::list<int>; }
    | PARENTHESE_OUVRANTE sous_liste_etapes PARENTHESE_FERMANTE
        { trace(30, 3, "inclue sous-liste etapes"); $$ = $2; }
    ;

liste_etapes_s
    : %empty
        { trace(31, 1, "generation liste des etapes suiv vide"); $$ = new std::list<int>; }
    | PARENTHESE_OUVRANTE sous_liste_etapes PARENTHESE_FERMANTE
        { trace(31, 3, "inclue sous-liste etapes"); $$ = $2; }
    ;

sous_liste_etapes
    : sous_liste_etapes VIRGULE ident_etape
        { trace(32, 1, "ajoute etape sous-liste"); $1->push_back($3); $$ = $1; }
    | ident_etape
        { trace(32, 2, "creation etape sous-liste"); $$ = new std::list<int>(1, $1); }
    ;

def_liens_graphiques
    : LINK liste_liens_graphiques ENDLINKTABLE
        { trace(34, 1, "definition table liens graphiques"); $$ = $2; }
    ;

liste_liens_graphiques
    : %empty
        { trace(35, 1, "generation liste lien graphiques vide"); $$ = new std::list<lien_graphique>; }
    | liste_liens_graphiques lien_graph
        { trace(35, 2, "ajoute lien liste"); $1->push_back(*$2); delete $2; $$ = $1; }
    ;

lien_graph
    : BEGINLINK CONVERGENCE liste_liens_graphiques_elem ENDLINK
        {
            trace(36, 1, "genere lien graphique de convergence");
            $$ = new lien_graphique(LIEN_CONVERGENCE, $3);
            delete $3;
        }
    | BEGINLINK DIVERGENCE liste_liens_graphiques_elem ENDLINK
        {
            trace(36, 2, "genere lien graphique de divergence");
            $$ = new lien_graphique(LIEN_DIVERGENCE, $3);
            delete $3;
        }
    ;

liste_liens_graphiques_elem
    : lien_graph_elem
        {
            trace(37, 1, "generation liste lien graphiques elem");
            $$ = new std::list<lien_graphique_elem>(1, *$1);
            delete $1;
        }
    | liste_liens_graphiques_elem lien_graph_elem
        { trace(37, 2, "ajoute lien elem liste"); $1->push_back(*$2); delete $2; $$ = $1; }
    ;

lien_graph_elem
    : IDENTS ident_etape graphique
        {
            trace(38, 1, "genere lien graphique elementaire");
            $$ = new lien_graphique_elem(LIEN_ETAPE, 0, $2, $3);
            delete $3;
        }
    | IDENTT ident_transition graphique
        {
            trace(38, 2, "genere lien graphique elementaire");
            $$ = new lien_graphique_elem(LIEN_TRANSITION, 0, $2, $3);
            delete $3;
        }
    ;

graphique
    : LIGNE coord coord coord coord suite_graphique ENDLIGNE
        {
            trace(39, 1, "genere graphique");
            $6->insert($6->begin(), {$2, $3, $4, $5});
            $$ = new tpe_graphique(*$6);
            delete $6;
        }
    ;

suite_graphique
    : %empty
        { trace(40, 1, "generation liste couple entier vide"); $$ = new std::list<long>; }
    | suite_graphique lcoord lcoord
        { trace(40, 2, "add couple liste"); $1->push_back($2); $1->push_back($3); $$ = $1; }
    ;

coord
    : NUMBER
        { trace(41, 1, " coordonnee"); $$ = decimal_value<long>(*$1); delete $1; }
    ;

lcoord
    : NUMBER
        { trace(41, 2, " lcoordonnee"); $$ = decimal_value<long>(*$1); delete $1; }
    ;

def_assertions
    : ASSERTION liste_assertion ENDASSERTION
        { trace(42, 1, "definition table des assertions"); $$ = $2; }
    ;

liste_assertion
    : %empty
        { trace(43, 1, "cree liste assertion vide"); $$ = new std::list<String>; }
    | assertion
        { trace(43, 2, "cree liste assertion"); $$ = new std::list<String>(1, *$1); delete $1; }
    | liste_assertion VIRGULE assertion
        { trace(43, 3, "ajoute assertion liste"); $1->push_back(*$3); delete $3; $$ = $1; }
    ;

assertion
    : chaine_condition_recep
        { trace(44, 1, "assertion"); $$ = $1; }
    ;

%%

// The token function: the next token of the current parser's scanner. The
// three tokens whose text the grammar reads carry that text with them.
int gtlex()
{
    class_gt_parser* parser = current_gt_parser;
    if (!parser || !parser->scanner)
        return GTEOF;
    int token = parser->scanner->yylex();
    parser->dernier_token = token;
    if (token == NUMBER || token == WORD || token == STRING)
        gtlval.str = new String(parser->scanner->YYText(), parser->scanner->YYLeng());
    return token;
}

void gterror(const char* message)
{
    report_diagnostic(message);
}

namespace {

const char* token_name(yysymbol_kind_t kind)
{
    if (kind == YYSYMBOL_YYEOF)
        return "$end";
    if (kind == YYSYMBOL_YYUNDEF)
        return "$undefined";
    return yysymbol_name(kind);
}

} // namespace

// "syntax error, unexpected X", followed by the expected tokens when there are
// at most four of them.
static int yyreport_syntax_error(const yypcontext_t* context)
{
    // The offending token is the one last read: no token is read after it.
    class_gt_parser* parser = current_gt_parser;
    if (parser && parser->scanner) {
        parser->ligne_erreur = parser->scanner->lineno();
        if (parser->dernier_token > 0)
            parser->texte_erreur = String(parser->scanner->YYText(), parser->scanner->YYLeng());
    }
    yysymbol_kind_t unexpected = yypcontext_token(context);
    if (unexpected == YYSYMBOL_YYEMPTY || yypact_value_is_default(yypact[+*context->yyssp])) {
        report_diagnostic("syntax error");
        return 0;
    }
    String message = String("syntax error, unexpected ") + token_name(unexpected);
    enum { MAX_EXPECTED = 4 };
    yysymbol_kind_t expected[MAX_EXPECTED];
    int count = yypcontext_expected_tokens(context, expected, MAX_EXPECTED);
    for (int i = 0; i < count; ++i)
        message += String(i == 0 ? ", expecting " : " or ") + token_name(expected[i]);
    report_diagnostic(message);
    return 0;
}
