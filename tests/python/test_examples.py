"""The two example scripts run, briefly and without a display, so that they
keep working as the module changes."""

import os
import subprocess
import sys

import kelvara
from conftest import SOLSYS, SOURCE, run_cli

EXAMPLES = SOURCE / "python/examples"


def run_example(name, *args):
    done = subprocess.run([sys.executable, EXAMPLES / name, *map(str, args)], capture_output=True, text=True,
                          timeout=300, env={**os.environ, "MPLBACKEND": "Agg"})
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_solar_system_energy_plot(tmp_path):
    out = run_example("solar_system_energy.py", "--scenario", SOLSYS, "--years", 0.5, "--samples", 5,
                      "--out", tmp_path / "energy.png")
    assert (tmp_path / "energy.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    # A line for every method, each with a small error; the method for one
    # dominant mass refuses the Moon, and says so.
    lines = out.splitlines()
    assert [line.split()[0] for line in lines] == list(kelvara.integrators)
    refused = [line for line in lines if " refused: " in line]
    assert [line.split()[0] for line in refused] == ["wisdom-holman"]
    assert "'Mond' comes too close to another body" in refused[0]
    assert all(float(line.split()[-1]) < 1e-5 for line in lines if line not in refused)


def test_disc_galaxy_scenario(tmp_path):
    path = tmp_path / "galaxy.xgs"
    run_example("disc_galaxy.py", "--stars", 400, "--steps", 3, "--out", path)
    galaxy = kelvara.Simulation(path)
    assert len(galaxy) == 401 and galaxy.names[0] == "Kern"
    assert (galaxy.integrator, galaxy.forces) == ("leapfrog", "tree") and galaxy.time_per_second > 0
    # Stars go round the core one way (a close encounter may fling one off).
    turning = (galaxy.x * galaxy.vy - galaxy.y * galaxy.vx)[1:] > 0
    assert turning.mean() > 0.95
    assert "bodies 401 ->" in run_cli("run", path, "--steps", 2)
