-- VHDL generation from bare

entity bare is
  port( bare_reset, bare_clk: in bit
     );
end bare;

architecture bare_a of bare is
signal X0, X1, X2, X0next, X1next, X2next :bit;

begin
-- state and output computation
process (bare_clk,bare_reset)
begin
  if (bare_reset = '0') then 

    X0 <= '1';
    X1 <= '0';
    X2 <= '1';
  elsif ( bare_clk'event and bare_clk='1') then 
  elsif ( bare_clk'event and bare_clk='0') then 

    X0 <= X0next;
    X1 <= X1next;
    X2 <= X2next;
  end if;
end process;

-- future computation
  X0next <= '0';

  X1next <= '1';

  X2next <= '0';

end bare_a;

