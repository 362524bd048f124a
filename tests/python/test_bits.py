"""A run of the module gives the bytes of kelvara-cli run --dump-exact for the
same run: every method, both force choices, several thread counts, runs to a
number of steps and to a simulated time, systems that merge, scenario files
that bring their own settings, and a checkpoint taken in one and resumed in
the other."""

import pytest

import kelvara
from conftest import DATA, SOLSYS, cli_dump, module_dump, run_cli

# (case name, how the module builds it, the same for kelvara-cli,
#  settings given to both, steps or ("until", time)).
CASES = [
    ("solsys-euler", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(integrator="euler", dt=3600, threads=0), 500),
    ("solsys-leapfrog-2", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(integrator="leapfrog", dt=3600, threads=2), 500),
    ("solsys-yoshida4-3", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(integrator="yoshida4", dt=7200, threads=3), 300),
    ("solsys-ias15-until", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(integrator="ias15", tolerance=1e-10, dt=86400, threads=2), ("until", 3.15576e7)),
    # No step given: the adaptive method chooses its own, in both.
    ("solsys-ias15-chosen-until", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(integrator="ias15", tolerance=1e-10, threads=2), ("until", 3.15576e8)),
    ("spiral-merging-ias15-chosen-3", lambda: kelvara.Simulation.spiral(300, diameter=(1e9, 3e9)),
     ["--spiral", 300, "--diameter", 1e9, 3e9], dict(integrator="ias15", threads=3), 30),
    ("solsys-ias15-first-and-largest", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(integrator="ias15", dt=600, max_step=86400, threads=0), ("until", 3.15576e7)),
    # The last step is shortened to land on the time.
    ("solsys-euler-until-short-last", lambda: kelvara.Simulation(SOLSYS), [SOLSYS],
     dict(dt=3600, threads=1), ("until", 3600 * 200.5)),
    ("cube-tree-leapfrog-0", lambda: kelvara.Simulation.cube(400, spacing=1e11), ["--cube", 400, "--spacing", 1e11],
     dict(integrator="leapfrog", forces="tree", theta=0.7, dt=20000, threads=0), 30),
    ("cube-tree-euler-4", lambda: kelvara.Simulation.cube(400, spacing=1e11), ["--cube", 400, "--spacing", 1e11],
     dict(forces="tree", dt=20000, threads=4), 30),
    # Discs that overlap their neighbours merge from the first step on.
    ("spiral-merging-0", lambda: kelvara.Simulation.spiral(300, diameter=(1e9, 3e9)),
     ["--spiral", 300, "--diameter", 1e9, 3e9], dict(dt=10000, threads=0), 50),
    ("spiral-merging-3", lambda: kelvara.Simulation.spiral(300, impulse=2e3, diameter=(1e9, 3e9)),
     ["--spiral", 300, "--impulse", 2e3, "--diameter", 1e9, 3e9], dict(dt=10000, threads=3), 50),
    ("disc-tree-yoshida4-2", lambda: kelvara.Simulation.disc(600), ["--disc", 600],
     dict(integrator="yoshida4", forces="tree", dt=1e12, threads=2), 10),
    ("disc-ias15-tree", lambda: kelvara.Simulation.disc(200), ["--disc", 200],
     dict(integrator="ias15", forces="tree", theta=0.4, dt=1e13, threads=0), 8),
    ("spiral-softened-leapfrog-kdk-2", lambda: kelvara.Simulation.spiral(300, diameter=(1e9, 3e9)),
     ["--spiral", 300, "--diameter", 1e9, 3e9],
     dict(integrator="leapfrog-kdk", softening=2e9, dt=10000, threads=2), 50),
    # The galaxy's softening and method from its file, taken by both.
    ("galaxy-file-softening", lambda: kelvara.Simulation(DATA / "scenarios/Galaxienkollision.xgs"),
     [DATA / "scenarios/Galaxienkollision.xgs"], dict(threads=2), 5),
    # The file's own method, time step and tolerance, taken by both.
    ("pythagoras-file-settings", lambda: kelvara.Simulation(DATA / "scenarios/Pythagoras.xgs"),
     [DATA / "scenarios/Pythagoras.xgs"], dict(threads=2), 200),
]

CLI_OPTION = dict(integrator="--integrator", tolerance="--tolerance", forces="--forces", theta="--theta",
                  softening="--softening", dt="--dt", max_step="--max-step", threads="--threads")


@pytest.mark.parametrize("name, build, source, settings, run", CASES, ids=[case[0] for case in CASES])
def test_same_bytes_as_the_command_line(tmp_path, name, build, source, settings, run):
    sim = build()
    args = list(source)
    for key, value in settings.items():
        setattr(sim, key, value)
        args += [CLI_OPTION[key], value]
    start = len(sim)
    if isinstance(run, tuple):
        sim.integrate(run[1])
        args += ["--until", repr(run[1])]
        assert sim.time == run[1]
    else:
        sim.step(run)
        args += ["--steps", run]
        assert sim.steps == run
    assert module_dump(tmp_path, sim) == cli_dump(tmp_path, *args)
    # Every body that is gone went in a merge.
    assert len(sim.merges) == start - len(sim)


def test_the_merging_cases_merge():
    sim = kelvara.Simulation.spiral(300, diameter=(1e9, 3e9))
    sim.dt = 10000
    sim.step(50)
    assert len(sim.merges) > 20


def test_a_checkpoint_goes_on_in_the_other(tmp_path):
    """Written by the module, resumed by kelvara-cli, and the other way round;
    the method's own state (the adaptive method's) travels with it."""
    args = [SOLSYS, "--integrator", "ias15", "--dt", 86400, "--tolerance", 1e-11]
    whole = cli_dump(tmp_path, *args, "--steps", 60)

    sim = kelvara.Simulation(SOLSYS)
    sim.integrator, sim.dt, sim.tolerance = "ias15", 86400, 1e-11
    sim.step(25)
    sim.checkpoint(tmp_path / "module.ckpt")
    assert cli_dump(tmp_path, "--resume", tmp_path / "module.ckpt", "--steps", 60) == whole
    resumed = kelvara.Simulation.resume(tmp_path / "module.ckpt")
    assert (resumed.steps, resumed.integrator, resumed.tolerance, resumed.dt) == (25, "ias15", 1e-11, 86400)
    resumed.step(35)
    assert module_dump(tmp_path, resumed) == whole

    run_cli("run", *args, "--steps", 40, "--quiet", "--checkpoint", tmp_path / "cli.ckpt")
    from_cli = kelvara.Simulation.resume(tmp_path / "cli.ckpt")
    assert from_cli.steps == 40
    from_cli.step(20)
    assert module_dump(tmp_path, from_cli) == whole
