/* Level-1 header for press: inputs by value, outputs through pointers. */
extern void press_reset_automaton(int press_a, int press_e, int *press_lamp, int *press_beep, int *press_alarm);

extern void press_automaton(int press_a, int press_e, int *press_lamp, int *press_beep, int *press_alarm);
