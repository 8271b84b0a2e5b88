#!/usr/bin/env python3
"""Writes a scaling GRAFCET chart in the .gt format on standard output.

  gen_chart.py parallel K L   one initial step, K parallel branches of L steps
                              each, joined by a synchronising convergence
  gen_chart.py sequence N     one cycle of N steps
  gen_chart.py selective M    M exclusive branches chosen by the binary code
                              of their number over the inputs
  gen_chart.py priority M     M branches from the initial step, branch j
                              taken on input j and none before it, left when
                              input j falls
  gen_chart.py stations K     a cell of K parallel stations, each a sequence
                              of seven steps on sensors of its own, started
                              by a guarded transition, with assertions
  gen_chart.py parpriority K M  K parallel branches, each a priority
                              selection of M alternatives with returns
"""
import sys


class Chart:
    def __init__(self, name):
        self.name = name
        self.inputs = []
        self.outputs = []
        self.events = set()    # outputs of type event
        self.assertions = []
        self.steps = []        # (kind, number, actions)
        self.transitions = []  # (upstream, downstream, receptivity)

    def step(self, initial=False, actions=()):
        number = len(self.steps)
        self.steps.append(("IS" if initial else "NS", number, list(actions)))
        return number

    def write(self, out):
        out.write("Name: %s\nInput:\n" % self.name)
        for name in self.inputs:
            out.write('"%s": bool\n' % name)
        out.write("EndInput:\nOutput:\n")
        for name in self.outputs:
            out.write('"%s": %s\n' % (name, "event" if name in self.events else "bool"))
        out.write("EndOutput:\nStep:\n")
        # Every element at its own place: no overlap warning.
        for kind, number, actions in self.steps:
            out.write("%s: %d %d %d\n" % (kind, number, 100 + 200 * (number % 50), 100 + 200 * (number // 50)))
            if actions:
                out.write("Action:\n")
                for output in actions:
                    out.write('%d "%s" : "1"\n' % (output, "P" if self.outputs[output] in self.events else "N"))
                out.write("EndAction:\n")
        out.write("EndStep:\nTransition:\n")
        lines = []
        for k, (up, down, receptivity) in enumerate(self.transitions):
            lines.append('%d %d %d FR: (%s) TO: (%s) : "%s"' % (
                k, 20000 + 200 * (k % 50), 100 + 200 * (k // 50),
                ",".join(map(str, up)), ",".join(map(str, down)), receptivity))
        out.write(",\n".join(lines) + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n")
        if self.assertions:
            out.write(", ".join('"%s"' % a for a in self.assertions) + "\n")
        out.write("EndAssertion:\n")


def parallel(k, length):
    c = Chart("par%dx%d" % (k, length))
    c.inputs = ["go", "stop"] + ["a%d" % b for b in range(k)]
    c.outputs = ["busy%d" % b for b in range(k)]
    start = c.step(initial=True)
    branches = []
    for b in range(k):
        branches.append([c.step(actions=[b] if j == 0 else []) for j in range(length)])
    c.transitions.append(([start], [br[0] for br in branches], "go"))
    for b, br in enumerate(branches):
        for j in range(length - 1):
            # Alternate the input's value so that every step waits for a change.
            c.transitions.append(([br[j]], [br[j + 1]], "a%d" % b if j % 2 == 0 else "not a%d" % b))
    c.transitions.append(([br[-1] for br in branches], [start], "stop"))
    return c


def sequence(n):
    c = Chart("seq%d" % n)
    c.inputs = ["x"]
    c.outputs = ["odd"]
    steps = [c.step(initial=(j == 0), actions=[0] if j % 2 else []) for j in range(n)]
    for j in range(n):
        c.transitions.append(([steps[j]], [steps[(j + 1) % n]], "x" if j % 2 == 0 else "not x"))
    return c


def selective(m):
    bits = max(1, (m - 1).bit_length())
    c = Chart("sel%d" % m)
    c.inputs = ["b%d" % i for i in range(bits)] + ["back"]
    c.outputs = ["chosen"]
    start = c.step(initial=True)
    for j in range(m):
        s = c.step(actions=[0])
        code = " and ".join(("b%d" % i) if (j >> i) & 1 else ("not b%d" % i) for i in range(bits))
        c.transitions.append(([start], [s], code + " and not back"))
        c.transitions.append(([s], [start], "back"))
    return c


def priority_branches(c, up, m, prefix):
    """M branches out of step up, branch j on input j and none before it."""
    inputs = ["%s%d" % (prefix, j) for j in range(m)]
    c.inputs += inputs
    branches = [c.step(actions=[0]) for _ in range(m)]
    # Every choice first, then every return: the order in which a chart
    # drawn from left to right lists them.
    for j, s in enumerate(branches):
        code = " and ".join([inputs[j]] + ["not %s" % i for i in inputs[:j]])
        c.transitions.append(([up], [s], code))
    for j, s in enumerate(branches):
        c.transitions.append(([s], [up], "not %s" % inputs[j]))


def priority(m):
    c = Chart("prio%d" % m)
    c.outputs = ["chosen"]
    priority_branches(c, c.step(initial=True), m, "i")
    return c


def stations(k):
    c = Chart("cell%d" % k)
    c.inputs = ["start", "idx_done"]
    moves = ["fwd", "low", "gripped", "high", "home", "not gripped", "ok"]
    commands = ["fwd_cmd", "down_cmd", "grip", "up_cmd", "back_cmd"]
    start = c.step(initial=True)
    ends = []
    firsts = []
    for b in range(k):
        name = chr(ord("A") + b) if k <= 26 else "S%d_" % b
        sensors = ["%s_%s" % (name, m) for m in ["fwd", "low", "gripped", "high", "home", "ok"]]
        c.inputs += sensors
        base = len(c.outputs)
        c.outputs += ["%s_%s" % (name, m) for m in commands] + ["%s_done" % name]
        c.events.add("%s_done" % name)
        steps = [c.step(actions=[base + j] if j < 5 else ([base + 5] if j == 6 else [])) for j in range(8)]
        firsts.append(steps[0])
        for j, move in enumerate(moves):
            receptivity = "%s_%s" % (name, move) if not move.startswith("not ") else "not %s_%s" % (name, move[4:])
            c.transitions.append(([steps[j]], [steps[j + 1]], receptivity))
        ends.append(steps[7])
        c.assertions += ["not (%s_fwd and %s_home)" % (name, name), "not (%s_low and %s_high)" % (name, name)]
    c.transitions.insert(0, ([start], firsts, ":start"))
    joined = c.step()
    c.transitions.append((ends, [joined], "1"))
    c.transitions.append(([joined], [start], "idx_done"))
    return c


def parpriority(k, m):
    c = Chart("parprio%dx%d" % (k, m))
    c.inputs = ["go"]
    c.outputs = ["chosen"]
    start = c.step(initial=True)
    heads = [c.step() for _ in range(k)]
    c.transitions.append(([start], heads, "go"))
    for b, head in enumerate(heads):
        priority_branches(c, head, m, "b%di" % b)
    return c


def main(argv):
    kinds = {"parallel": (parallel, 2), "sequence": (sequence, 1), "selective": (selective, 1),
             "priority": (priority, 1), "stations": (stations, 1), "parpriority": (parpriority, 2)}
    if len(argv) < 2 or argv[1] not in kinds or len(argv) != 2 + kinds[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    build, _ = kinds[argv[1]]
    build(*[int(a) for a in argv[2:]]).write(sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
