// The .gt reader as the driver sees it: a scanner on the chart and a parser
// that builds the chart model, with an optional trace of every reduction.
#ifndef KELM_CLASS_GT_PARSER_H
#define KELM_CLASS_GT_PARSER_H

#include "gt_norm.h"

#include <memory>
#include <ostream>

// gtFlexLexer, the scanner class generated from lex.gt.l.
#ifndef KELM_GT_FLEX_LEXER_DECLARED
#define KELM_GT_FLEX_LEXER_DECLARED
#undef yyFlexLexer
#define yyFlexLexer gtFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

class class_gt_parser {
public:
    // Becomes the current parser, the one the grammar actions build into.
    class_gt_parser();
    ~class_gt_parser();
    class_gt_parser(const class_gt_parser&) = delete;
    class_gt_parser& operator=(const class_gt_parser&) = delete;

    // Parses the whole chart from the scanner: 0 when the file was read, 1 on a
    // syntax error (its message is on standard error), 2 when the parser stack
    // is exhausted. With explain, every reduction writes its trace line to log.
    int parse(std::ostream& log, int explain);

    // The chart, null until the header of the file has been read.
    tpen_fichier* result() const { return chart.get(); }

    // The line that locates the syntax error of the last parse in the file
    // named file: file + ":" + line + ": near \"" + token text + "\"" (a
    // string without its double quotes, a long token cut after 40 characters
    // and "..."), or file + ":" + line + ": at end of file"; empty when the
    // last parse had no syntax error.
    String localisation_erreur(const String& file) const;

    int explain = 0;
    std::ostream* log = nullptr;
    // Set by the caller before parsing; not owned.
    gtFlexLexer* scanner = nullptr;
    std::unique_ptr<tpen_fichier> chart;
    // Set by the token function: the code of the token last read.
    int dernier_token = 0;
    // Set on a syntax error: the line of the offending token and its text
    // (empty at the end of the file).
    int ligne_erreur = 0;
    String texte_erreur;
};

// The parser that the grammar actions and the token function work for.
extern class_gt_parser* current_gt_parser;

#endif
