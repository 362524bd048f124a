#!/usr/bin/python3
"""Work against precision of every method on the shipped solar system.

Runs kelvara-cli over 1000 years (or --years) on data/solsys.xgs and on the
same system with the Moon merged into the Earth (planets only), every method
at a few steps or tolerances, and prints a Markdown table: the force
evaluations, the wall-clock seconds, the largest heliocentric position error
of any planet and the Moon's, against a run of the adaptive method at
tolerance 1e-12 (the reference). Usage:

    scripts/work-precision.py [--cli build/release/tools/kelvara-cli] [--years 1000]
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

YEAR = 31557600.0
DAY = 86400.0


def load_dump(path):
    bodies = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            bodies[fields[0]] = [float.fromhex(v) for v in fields[1:]]
    return bodies


def planets_only(solsys, out):
    """The system with the Moon merged into the Earth: mass, momentum and
    centre of mass kept."""
    tree = ET.parse(solsys)
    root = tree.getroot()
    bodies = {b.get("name"): b for b in root.findall("masseobj")}
    earth, moon = bodies["Erde"], bodies["Mond"]

    def values(b):
        m = float(b.find("mainattr").get("m"))
        p, v = b.find("position"), b.find("speed")
        return m, [float(p.get(k, "0")) for k in ("kX", "kY")], [float(v.get(k, "0")) for k in ("kX", "kY")]

    me, pe, ve = values(earth)
    mm, pm, vm = values(moon)
    m = me + mm
    earth.find("mainattr").set("m", repr(m))
    for key, i in (("kX", 0), ("kY", 1)):
        earth.find("position").set(key, repr((me * pe[i] + mm * pm[i]) / m))
        earth.find("speed").set(key, repr((me * ve[i] + mm * vm[i]) / m))
    root.remove(moon)
    tree.write(out, encoding="utf-8", xml_declaration=True)


def run(cli, scenario, args, dump):
    start = time.perf_counter()
    result = subprocess.run([cli, "run", scenario, *args, "--threads", "0", "--dump-exact", dump],
                            capture_output=True, text=True, check=True)
    seconds = time.perf_counter() - start
    evaluations = int(re.search(r"force evaluations (\d+)", result.stdout).group(1))
    return evaluations, seconds, load_dump(dump)


def errors(bodies, reference):
    sun, ref_sun = bodies["Sonne"], reference["Sonne"]
    miss = {}
    for name, b in bodies.items():
        r = reference[name]
        miss[name] = math.hypot((b[2] - sun[2]) - (r[2] - ref_sun[2]), (b[3] - sun[3]) - (r[3] - ref_sun[3])) / 1e3
    return miss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default="build/release/tools/kelvara-cli")
    parser.add_argument("--solsys", default="data/solsys.xgs")
    parser.add_argument("--years", type=float, default=1000.0)
    options = parser.parse_args()
    until = repr(options.years * YEAR)
    fixed = ["euler", "leapfrog", "yoshida4", "leapfrog-kdk", "yoshida4-kdk"]
    steps = [4 * DAY, DAY, DAY / 4]
    tolerances = [1e-2, 1e-3, 1e-5, 1e-7, 1e-9]
    with tempfile.TemporaryDirectory() as folder:
        planets = os.path.join(folder, "planets.xgs")
        planets_only(options.solsys, planets)
        dump = os.path.join(folder, "dump.txt")
        print(f"{options.years:g} years, one thread; errors heliocentric, in km, against ias15 at 1e-12\n")
        print("| system | method | step or tolerance | evaluations | seconds | worst planet | Moon |")
        print("|---|---|---|---|---|---|---|")
        for label, scenario in (("with the Moon", options.solsys), ("planets only", planets)):
            common = ["--until", until]
            _, _, reference = run(options.cli, scenario,
                                  common + ["--integrator", "ias15", "--tolerance", "1e-12", "--dt", "1000",
                                            "--max-step", "1e30"], dump)
            cases = [(m, ["--integrator", m, "--dt", repr(s)], f"{s / DAY:g} d") for m in fixed for s in steps]
            cases += [("ias15", ["--integrator", "ias15", "--tolerance", repr(t), "--dt", "1000", "--max-step", "1e30"],
                       f"{t:g}") for t in tolerances]
            # The method for one dominant mass refuses the Moon as a planet.
            if scenario == planets:
                cases += [("wisdom-holman", ["--integrator", "wisdom-holman", "--dt", repr(s)], f"{s / DAY:g} d")
                          for s in [8 * DAY, 4 * DAY, 3 * DAY, DAY, DAY / 4]]
            for method, args, setting in cases:
                evaluations, seconds, bodies = run(options.cli, scenario, common + args, dump)
                miss = errors(bodies, reference)
                worst = max(v for k, v in miss.items() if k not in ("Sonne", "Mond"))
                moon = f"{miss['Mond']:.3g}" if "Mond" in miss else "-"
                print(f"| {label} | {method} | {setting} | {evaluations} | {seconds:.2f} | {worst:.3g} | {moon} |")
                sys.stdout.flush()


if __name__ == "__main__":
    main()
