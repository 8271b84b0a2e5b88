/* Expected level-1 C for press, keeping only X1 and X5 as state. Each call computes both next
   values first and commits them last, so outputs read old and new state together. */
int press_X1,
    press_X5,
    press_X1next,
    press_X5next;

void press_reset_automaton(int press_a, int press_e, int *press_lamp, int *press_beep, int *press_alarm)
{
  press_X1= !0;
  press_X5= 0;
}

void press_automaton(int press_a, int press_e, int *press_lamp, int *press_beep, int *press_alarm)
{
  press_X1next= ! press_X5 && ! press_e || ! press_a;
  press_X5next= press_X5 && press_a || press_a && press_e;

  *press_lamp= press_X5next && press_e;
  *press_beep= press_X1 && ! press_X5 && press_a && press_e;
  *press_alarm= 0;

  press_X1= press_X1next;
  press_X5= press_X5next;
}

