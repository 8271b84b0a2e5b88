#!/usr/bin/env python3
"""Writes a scaling GRAFCET chart in the .gt format on standard output.

  gen_chart.py parallel K L   one initial step, K parallel branches of L steps
                              each, joined by a synchronising convergence
  gen_chart.py sequence N     one cycle of N steps
  gen_chart.py selective M    M exclusive branches chosen by the binary code
                              of their number over the inputs
"""
import sys


class Chart:
    def __init__(self, name):
        self.name = name
        self.inputs = []
        self.outputs = []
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
            out.write('"%s": bool\n' % name)
        out.write("EndOutput:\nStep:\n")
        # Every element at its own place: no overlap warning.
        for kind, number, actions in self.steps:
            out.write("%s: %d %d %d\n" % (kind, number, 100 + 200 * (number % 50), 100 + 200 * (number // 50)))
            if actions:
                out.write("Action:\n")
                for output in actions:
                    out.write('%d "N" : "1"\n' % output)
                out.write("EndAction:\n")
        out.write("EndStep:\nTransition:\n")
        lines = []
        for k, (up, down, receptivity) in enumerate(self.transitions):
            lines.append('%d %d %d FR: (%s) TO: (%s) : "%s"' % (
                k, 20000 + 200 * (k % 50), 100 + 200 * (k // 50),
                ",".join(map(str, up)), ",".join(map(str, down)), receptivity))
        out.write(",\n".join(lines) + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\nEndAssertion:\n")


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


def main(argv):
    kinds = {"parallel": (parallel, 2), "sequence": (sequence, 1), "selective": (selective, 1)}
    if len(argv) < 2 or argv[1] not in kinds or len(argv) != 2 + kinds[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    build, _ = kinds[argv[1]]
    build(*[int(a) for a in argv[2:]]).write(sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
