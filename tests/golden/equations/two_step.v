// Verilog generation from deux

module deux (
  input wire a,
  input wire b,
  input wire reset,
  input wire clk,
  output wire o,
  output wire p
);

  reg X1;
  reg X2;
  wire X1next;
  wire X2next;
  wire X1_Reset;
  wire X1_Set;
  wire RE1;
  wire FE1;
  wire ZX1;
  wire RTL1;
  wire X2_Reset;
  wire X2_Set;
  wire RE2;
  wire FE2;
  wire ZX2;
  wire RTL2;

  assign X1_Reset = X1 & a;
  assign X2_Set = X1 & a;
  assign RTL2 = X2 | X2_Set;
  assign X1_Set = b & RTL2;
  assign X2_Reset = b & RTL2;
  assign X1next = X1 & X1_Set | X1 & ~X1_Reset | ~X1_Reset & X1_Set;
  assign X2next = X2 & X2_Set | X2 & ~X2_Reset | ~X2_Reset & X2_Set;
  assign RE1 = X1_Reset & X1_Set | ~X1 & X1_Set;
  assign FE1 = X1 & X1_Reset | X1_Reset & X1_Set;
  assign ZX1 = X1 & X1_Set | X1 & ~X1_Reset | ~X1_Reset & X1_Set;
  assign RTL1 = X1 | X1_Set;
  assign RE2 = X2_Reset & X2_Set | ~X2 & X2_Set;
  assign FE2 = X2 & X2_Reset | X2_Reset & X2_Set;
  assign ZX2 = X2 & X2_Set | X2 & ~X2_Reset | ~X2_Reset & X2_Set;
  assign o = ZX2;
  assign p = b & RE2;

  // The active-low reset loads the initial values.
  always @(posedge clk or negedge reset)
    if (!reset) begin
      X1 <= 1'b1;
      X2 <= 1'b0;
    end else begin
      X1 <= X1next;
      X2 <= X2next;
    end

  // Signals that nothing reads, gathered for lint tools.
  wire unused = &{RE1, FE1, ZX1, RTL1, FE2};

endmodule
