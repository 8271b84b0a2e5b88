/* Level-0 header for bare: both entry points take no parameters. */
extern void bare_reset_automaton();

extern void bare_automaton();
