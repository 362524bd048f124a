#!/usr/bin/python3
"""What a call of the module costs beside the step it makes, against
kelvara-cli: nanoseconds per step(1) call and per step inside one long step()
call, for 2, 10 and 1,600 bodies (the benchmark's lattice), and milliseconds
to read a million bodies' positions into numpy arrays.

    PYTHONPATH=build/release/python /usr/bin/python3 python/bench/step_overhead.py \\
        --cli build/release/tools/kelvara-cli

A measurement, not a test: run it on an idle machine.
"""

import argparse
import pathlib
import re
import subprocess
import tempfile
import time

import kelvara

AU = 149597870691.0  # m, the engine's


def systems():
    """The three systems by body count, each as a function making a new one."""
    def two():
        sim = kelvara.Simulation()
        sim.add(name="Sonne", mass=1.989e30, diameter=1.39e9)
        sim.add(name="Erde", mass=5.97e24, diameter=1.27e7, x=AU, vy=29780.0)
        return sim

    solsys = pathlib.Path(__file__).resolve().parent.parent.parent / "data/solsys.xgs"
    return {
        2: two,
        10: lambda: kelvara.Simulation(solsys),
        # The benchmark's lattice: alike bodies one astronomical unit apart.
        1600: lambda: kelvara.Simulation.cube(1600, spacing=AU, mass=(1e29, 1e29), diameter=(1e9, 1e9)),
    }


def best_of(repeats, measure):
    return min(measure() for _ in range(repeats))


def per_call(make, calls, threads):
    sim = make()
    sim.dt, sim.threads = 3600.0, threads
    sim.step(10)  # warm
    begin = time.perf_counter_ns()
    for _ in range(calls):
        sim.step(1)
    return (time.perf_counter_ns() - begin) / calls


def per_step(make, steps, threads):
    sim = make()
    sim.dt, sim.threads = 3600.0, threads
    sim.step(10)
    begin = time.perf_counter_ns()
    sim.step(steps)
    return (time.perf_counter_ns() - begin) / steps


def cli_per_step(cli, make, steps, threads, folder):
    """kelvara-cli run on the same bodies; its own count of steps per second."""
    path = folder / "start.xgs"
    sim = make()
    sim.dt = 3600.0
    sim.save(path)
    out = subprocess.run([cli, "run", path, "--steps", str(steps), "--threads", str(threads), "--quiet"],
                         capture_output=True, text=True, check=True).stdout
    rate = float(re.search(r"([0-9.]+) steps/s", out).group(1))
    return 1e9 / rate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default="kelvara-cli")
    parser.add_argument("--threads", type=int, default=0)
    parser.add_argument("--repeats", type=int, default=3, help="the best of this many runs is shown")
    parser.add_argument("--long", type=int, default=10**6, help="steps of the long call (fewer at 1,600 bodies)")
    args = parser.parse_args()

    print(f"threads {args.threads}; best of {args.repeats}; ns per step")
    print(f"{'bodies':>7} {'step(1) call':>13} {'in one call':>12} {'(steps)':>9} {'kelvara-cli':>12}")
    with tempfile.TemporaryDirectory() as folder:
        for count, make in systems().items():
            # About a second of steps at 1,600 bodies, the full count below.
            steps = args.long if count < 100 else max(1, args.long // 1000)
            calls = 100000 if count < 100 else 1000
            call = best_of(args.repeats, lambda: per_call(make, calls, args.threads))
            inside = best_of(args.repeats, lambda: per_step(make, steps, args.threads))
            cli = best_of(args.repeats, lambda: cli_per_step(args.cli, make, steps, args.threads,
                                                             pathlib.Path(folder)))
            print(f"{count:>7} {call:>13.0f} {inside:>12.1f} {steps:>9} {cli:>12.1f}")

    million = kelvara.Simulation.cube(10**6)

    def read():
        begin = time.perf_counter_ns()
        million.x, million.y  # noqa: B018 - the reading is the point
        return (time.perf_counter_ns() - begin) / 1e6

    def read_all():
        begin = time.perf_counter_ns()
        million.x, million.y, million.vx, million.vy, million.m, million.d  # noqa: B018
        return (time.perf_counter_ns() - begin) / 1e6

    print(f"10^6 bodies: x and y read in {best_of(args.repeats, read):.1f} ms, "
          f"all six arrays in {best_of(args.repeats, read_all):.1f} ms")


if __name__ == "__main__":
    main()
