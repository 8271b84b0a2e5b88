-- VHDL generation from door

entity door is
  port(door_open_kw, door_tick,  door_reset, door_clk: in bit;
     door_motor: out bit);
end door;

architecture door_a of door is
signal open_kw, tick, X0, X1, open_kwnext, ticknext, X0next, X1next :bit;

begin
-- state and output computation
process (door_clk,door_reset)
begin
  if (door_reset = '0') then 
    door_motor <= '0';

    X0 <= '1';
    X1 <= '0';
  elsif ( door_clk'event and door_clk='1') then 
    open_kw <= door_open_kw;
    tick <= door_tick;
  elsif ( door_clk'event and door_clk='0') then 
    door_motor <= (X0next);

    X0 <= X0next;
    X1 <= X1next;
  end if;
end process;

-- future computation
  X0next <= (not X1 and not open_kw);

  X1next <= (X1) or (not X1 and open_kw);

end door_a;

