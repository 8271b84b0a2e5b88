#include "class_gt_parser.h"

int gtparse();

class_gt_parser* current_gt_parser = nullptr;

class_gt_parser::class_gt_parser()
{
    current_gt_parser = this;
}

class_gt_parser::~class_gt_parser()
{
    if (current_gt_parser == this)
        current_gt_parser = nullptr;
}

int class_gt_parser::parse(std::ostream& log, int explain)
{
    this->log = &log;
    this->explain = explain;
    dernier_token = 0;
    ligne_erreur = 0;
    texte_erreur.clear();
    current_gt_parser = this;
    return gtparse();
}

String class_gt_parser::localisation_erreur(const String& file) const
{
    if (ligne_erreur == 0)
        return "";
    const String where = file + ":" + std::to_string(ligne_erreur) + ": ";
    if (texte_erreur.empty())
        return where + "at end of file";
    // A string shows its text without its own double quotes; a token can be
    // megabytes long, its beginning locates it well enough.
    String text = substitute_char(texte_erreur, '"', "");
    const size_t shown = 40;
    if (text.size() > shown)
        text = text.substr(0, shown) + "...";
    return where + "near \"" + text + "\"";
}
