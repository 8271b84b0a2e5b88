-- VHDL generation from press

LIBRARY ieee;
USE ieee.std_logic_1164.all;
entity press is
  port(press_a, press_e,  press_reset, press_clk: in std_logic;
     press_lamp, press_beep, press_alarm: out std_logic);
end press;

architecture press_a of press is
signal a, e, X1, X5, anext, enext, X1next, X5next :std_logic;

begin
-- state and output computation
process (press_clk,press_reset)
begin
  if (press_reset = '0') then 
    press_lamp <= '0';
    press_beep <= '0';
    press_alarm <= '0';

    X1 <= '1';
    X5 <= '0';
  elsif ( press_clk'event and press_clk='1') then 
    a <= press_a;
    e <= press_e;
  elsif ( press_clk'event and press_clk='0') then 
    press_lamp <= (X5next and e);
    press_beep <= (X1 and not X5 and a and e);
    press_alarm <= '0';

    X1 <= X1next;
    X5 <= X5next;
  end if;
end process;

-- future computation
  X1next <= (not X5 and not e) or (not a);

  X5next <= (X5 and a) or (a and e);

end press_a;

