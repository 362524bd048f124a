#!/usr/bin/python3
"""A disc galaxy built from numpy arrays and saved as a scenario that the
window (Kelvara) and kelvara-cli open: a heavy core and stars on circular
orbits, denser towards the middle, coloured from yellow inside to blue outside.

    PYTHONPATH=build/release/python /usr/bin/python3 python/examples/disc_galaxy.py --out galaxy.xgs
    Kelvara galaxy.xgs    (or open it from the window's file menu)
"""

import argparse
import pathlib

import numpy as np

import kelvara

G = 6.67384e-11  # m^3 kg^-1 s^-2, the engine's
KPC = 3.0857e19  # m


def galaxy(stars, radius, core_mass, seed):
    """Masses, diameters, positions, speeds and colours of the core and the stars."""
    rng = np.random.default_rng(seed)
    # An exponential disc: radii with density exp(-r / scale), cut at radius.
    scale = radius / 4.0
    r = rng.gamma(2.0, scale, stars)
    # Stars beyond the edge, or inside the core's reach, are placed again evenly.
    misplaced = (r > radius) | (r < radius * 0.02)
    r = np.where(misplaced, rng.uniform(0.05, 1.0, stars) * radius, r)
    angle = rng.uniform(0.0, 2.0 * np.pi, stars)
    star_mass = np.full(stars, core_mass / stars)
    # Each star on the circular orbit of the mass inside its radius.
    order = np.argsort(r)
    inside = np.empty(stars)
    inside[order] = core_mass + np.cumsum(star_mass[order]) - star_mass[order]
    v = np.sqrt(G * inside / r)
    x, y = r * np.cos(angle), r * np.sin(angle)
    vx, vy = -v * np.sin(angle), v * np.cos(angle)
    # Small enough that stars meet only by a close encounter.
    diameter = np.full(stars, radius * 1e-5)
    # 0xBBGGRR: yellow inside, blue outside.
    t = np.clip(r / radius, 0.0, 1.0)
    red, green, blue = (255 * (1 - t) + 80 * t), (220 * (1 - t) + 120 * t), (60 * (1 - t) + 255 * t)
    colors = (blue.astype(np.int64) << 16) | (green.astype(np.int64) << 8) | red.astype(np.int64)
    return dict(
        m=np.concatenate(([core_mass], star_mass)), d=np.concatenate(([radius * 1e-3], diameter)),
        x=np.concatenate(([0.0], x)), y=np.concatenate(([0.0], y)),
        vx=np.concatenate(([0.0], vx)), vy=np.concatenate(([0.0], vy)),
        names=["Kern"] + [f"Stern {i + 1}" for i in range(stars)],
        colors=np.concatenate(([0x00FFFFFF], colors)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stars", type=int, default=5000)
    parser.add_argument("--radius", type=float, default=15.0, help="in kpc")
    parser.add_argument("--core-mass", type=float, default=1e41, help="in kg; the stars weigh as much together")
    parser.add_argument("--steps", type=int, default=0, help="steps to take before saving")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("galaxy.xgs"))
    args = parser.parse_args()

    radius = args.radius * KPC
    sim = kelvara.Simulation()
    sim.add_bodies(**galaxy(args.stars, radius, args.core_mass, args.seed))
    # Leapfrog with the tree's forces, a step a thousandth of the outer orbit,
    # and the window shown at about a tenth of an outer orbit a second.
    outer = 2 * np.pi * radius / np.sqrt(G * 2 * args.core_mass / radius)
    sim.integrator, sim.forces, sim.dt = "leapfrog", "tree", outer / 1000
    sim.time_per_second = outer / 10
    sim.threads = 2
    if args.steps:
        sim.step(args.steps)
    sim.save(args.out)
    print(f"{len(sim)} bodies, {sim.steps} steps taken, written to {args.out}")


if __name__ == "__main__":
    main()
