// The automaton's own dump (-intern): the automaton writes it itself.
#include "target_table.h"

void Own_dump_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
                  const writer_settings& settings)
{
    if (program.own_dump)
        program.own_dump(*files[0], settings.level);
}
