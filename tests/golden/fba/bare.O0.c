/* Expected level-0 C for the bare chart: three step variables, parameterless reset and step
   functions. */
int bare_X0,
    bare_X1,
    bare_X2,
    bare_X0next,
    bare_X1next,
    bare_X2next;

void bare_reset_automaton()
{
  bare_X0= !0;
  bare_X1= 0;
  bare_X2= !0;
}

void bare_automaton()
{
  bare_X0next= 0;
  bare_X1next= 1;
  bare_X2next= 0;


  bare_X0= bare_X0next;
  bare_X1= bare_X1next;
  bare_X2= bare_X2next;
}

