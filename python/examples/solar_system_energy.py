#!/usr/bin/python3
"""The solar system integrated with each of Kelvara's methods: the relative
error of the total energy against time, plotted with matplotlib.

    PYTHONPATH=build/release/python /usr/bin/python3 python/examples/solar_system_energy.py

Without --out the plot opens in a window; with it, it is written to a file.
"""

import argparse
import pathlib

import matplotlib.pyplot as plt
import numpy as np

import kelvara

YEAR = 3.15576e7  # s
HERE = pathlib.Path(__file__).resolve().parent
# The scenario of the source tree, or of the installed package.
SCENARIOS = [HERE.parent.parent / "data/solsys.xgs", pathlib.Path("/usr/share/kelvara/solsys.xgs")]


def energy_errors(scenario, method, years, samples, dt):
    """Times (years) and relative energy errors of one method's run."""
    sim = kelvara.Simulation(scenario)
    sim.integrator = method
    sim.dt = dt
    start = sim.energy()
    times = np.linspace(0.0, years * YEAR, samples + 1)[1:]
    errors = np.empty(samples)
    for i, t in enumerate(times):
        sim.integrate(t)
        errors[i] = abs((sim.energy() - start) / start)
    return times / YEAR, errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scenario", type=pathlib.Path, default=next((s for s in SCENARIOS if s.exists()), None))
    parser.add_argument("--years", type=float, default=20.0)
    parser.add_argument("--samples", type=int, default=200)
    parser.add_argument("--dt", type=float, default=3600.0, help="time step in s (the adaptive method's first)")
    parser.add_argument("--out", type=pathlib.Path, help="write the plot to this file instead of showing it")
    args = parser.parse_args()

    figure, axes = plt.subplots(figsize=(8, 5))
    for method in kelvara.integrators:
        try:
            years, errors = energy_errors(args.scenario, method, args.years, args.samples, args.dt)
        except RuntimeError as error:
            # The method for one dominant mass refuses a moon.
            print(f"{method:10s} refused: {error}")
            continue
        # Exactly kept energy has no place on a logarithmic axis.
        axes.semilogy(years, np.maximum(errors, 1e-17), label=method)
        print(f"{method:10s} relative energy error after {args.years:g} years: {errors[-1]:.3e}")
    axes.set_xlabel("time / years")
    axes.set_ylabel("|relative energy error|")
    axes.set_title(f"Solar system, time step {args.dt:g} s")
    axes.legend()
    figure.tight_layout()
    if args.out:
        figure.savefig(args.out)
    else:
        plt.show()


if __name__ == "__main__":
    main()
