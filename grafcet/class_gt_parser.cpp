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
    current_gt_parser = this;
    return gtparse();
}
