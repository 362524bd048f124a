"""The module's Simulation: bodies in and out as numpy arrays, the settings and
their refusals, merges with their time, files, and the documentation."""

import math
import pydoc

import numpy as np
import pytest

import kelvara
from conftest import DATA, SOLSYS, run_cli

FIELDS = ["x", "y", "vx", "vy", "m", "d"]


def two_bodies():
    sim = kelvara.Simulation()
    sim.add_bodies(m=[2e30, 1e30], d=[1e9, 1e9], x=[0.0, 1e11], y=[0.0, 0.0], vx=[0.0, 0.0], vy=[0.0, 3e4],
                   names=["A", "B"])
    return sim


def test_bodies_in_and_out_as_arrays():
    sim = kelvara.Simulation()
    assert len(sim) == 0 and sim.x.shape == (0,) and sim.x.dtype == np.float64
    sim.add(name="Komet", mass=1e14, diameter=1e4, x=5e11, y=0, vx=0, vy=1.2e4)
    rng = np.random.default_rng(1)
    columns = {"m": rng.uniform(1e20, 1e25, 50), "d": rng.uniform(1e5, 1e6, 50), "x": rng.normal(0, 1e12, 50),
               "y": rng.normal(0, 1e12, 50), "vx": rng.normal(0, 1e3, 50), "vy": rng.normal(0, 1e3, 50)}
    sim.add_bodies(**columns)
    assert len(sim) == 51
    assert sim.names[:3] == ["Komet", "M1", "M2"]
    for field in FIELDS:
        assert np.array_equal(getattr(sim, field)[1:], columns[field])
    assert (sim.x[0], sim.vy[0], sim.m[0], sim.d[0]) == (5e11, 1.2e4, 1e14, 1e4)
    # One call sets every body's value.
    sim.vx = np.arange(51.0)
    assert np.array_equal(sim.vx, np.arange(51.0))
    sim.names = [f"K{i}" for i in range(51)]
    assert sim.names[50] == "K50"
    sim.colors = np.full(51, 0x00FF00)
    assert sim.colors[7] == 0x00FF00
    sim.remove(-1)
    assert len(sim) == 50 and sim.names[-1] == "K49"


def test_the_arrays_are_copies_that_refuse_changes():
    sim = two_bodies()
    x = sim.x
    with pytest.raises(ValueError, match="read-only"):
        x[0] = 5.0
    assert sim.x[0] == 0.0


@pytest.mark.parametrize("field, values, message", [
    ("x", [1.0], "x: expected 2 values, one a body, got 1"),
    ("vy", [0.0, 1.0, 2.0], "vy: expected 2 values, one a body, got 3"),
    ("y", [0.0, math.nan], "y: not a finite number at index 1: nan"),
    ("vx", [math.inf, 0.0], "vx: not a finite number at index 0: inf"),
    ("d", [1e9, -1.0], "d: expected a diameter above 0 at index 1, got -1"),
    ("d", [0.0, 1e9], "d: expected a diameter above 0 at index 0, got 0"),
    ("m", [1e30, 0.0], "m: expected a mass other than 0 at index 1"),
    ("x", [[0.0, 1.0]], "x: expected a one-dimensional array, got 2 dimensions"),
])
def test_a_refused_array_changes_nothing(field, values, message):
    sim = two_bodies()
    before = {each: getattr(sim, each) for each in FIELDS}
    with pytest.raises(ValueError) as error:
        setattr(sim, field, values)
    assert str(error.value) == message
    for each in FIELDS:
        assert np.array_equal(getattr(sim, each), before[each])


def test_refused_bodies_are_not_added():
    sim = two_bodies()
    with pytest.raises(ValueError, match="d: expected a diameter above 0, got -5"):
        sim.add(name="Bad", mass=1.0, diameter=-5.0)
    with pytest.raises(ValueError, match="m: expected a mass other than 0 at index 2"):
        sim.add_bodies(m=[1.0, 1.0, 0.0], d=[1.0] * 3, x=[0.0] * 3, y=[0.0] * 3, vx=[0.0] * 3, vy=[0.0] * 3)
    with pytest.raises(ValueError, match="x: expected 3 values"):
        sim.add_bodies(m=[1.0] * 3, d=[1.0] * 3, x=[0.0] * 2, y=[0.0] * 3, vx=[0.0] * 3, vy=[0.0] * 3)
    with pytest.raises(ValueError, match="name: expected a name"):
        sim.add(name="", mass=1.0, diameter=1.0)
    assert len(sim) == 2


# The command line's words, with the property in place of the option.
@pytest.mark.parametrize("setting, value, message", [
    ("integrator", "rk4", "integrator: unknown method 'rk4' (euler, leapfrog, yoshida4, ias15, leapfrog-kdk, yoshida4-kdk or wisdom-holman)"),
    ("forces", "fmm", "forces: unknown kind 'fmm' (exact or tree)"),
    ("softening", -1.0, "softening: expected a length of 0 m or more"),
    ("tolerance", 0.0, "tolerance: expected a number above 0"),
    ("tolerance", math.inf, "tolerance: not a finite number: inf"),
    ("theta", 1.5, "theta: expected an opening angle above 0 and at most 1"),
    ("theta", 0.0, "theta: expected an opening angle above 0 and at most 1"),
    ("dt", math.nan, "dt: not a finite number: nan"),
    ("max_step", -1.0, "max_step: expected 0 (none) or a time above 0 s"),
    ("max_step", math.inf, "max_step: not a finite number: inf"),
    ("threads", 257, "threads: expected a whole number from 0 to 256, got 257"),
    ("threads", -1, "threads: expected a whole number from 0 to 256, got -1"),
])
def test_settings_refuse_what_the_command_line_refuses(setting, value, message):
    sim = kelvara.Simulation(SOLSYS)
    before = getattr(sim, setting)
    with pytest.raises(ValueError) as error:
        setattr(sim, setting, value)
    assert str(error.value) == message
    assert getattr(sim, setting) == before


def test_every_method_of_the_engine_can_be_chosen():
    assert {"euler", "leapfrog", "yoshida4", "ias15"} <= set(kelvara.integrators)
    sim = kelvara.Simulation(SOLSYS)
    for name in kelvara.integrators:
        sim.integrator = name
        assert sim.integrator == name
    for name in kelvara.forces:
        sim.forces = name
        assert sim.forces == name


def test_a_merge_is_noted_with_the_time_of_its_step():
    """Two bodies falling together: the merge is stamped with the end of the
    step it happened in, not with the end of the call."""
    def falling():
        sim = kelvara.Simulation()
        sim.add(name="Schwer", mass=1e30, diameter=1e9, x=0.0)
        sim.add(name="Leicht", mass=1e29, diameter=1e9, x=3e10)
        sim.dt = 100.0
        return sim

    one_by_one = falling()
    while len(one_by_one) == 2:
        one_by_one.step(1)
    when = one_by_one.time
    assert when > 100.0
    at_once = falling()
    at_once.step(100000)
    assert len(at_once) == 1 and at_once.names == ["Schwer#Leicht"]
    [merge] = at_once.merges
    assert merge.time == when
    assert (merge.heavier, merge.lighter, merge.name, merge.mass) == ("Schwer", "Leicht", "Schwer#Leicht", 1.1e30)
    assert merge.y == 0.0


def test_integrate_lands_on_the_time_and_refuses_what_cannot_reach_it():
    sim = kelvara.Simulation(SOLSYS)
    sim.dt = 3600
    sim.integrate(10000.0)
    assert (sim.time, sim.steps) == (10000.0, 3)
    sim.integrate(5000.0)  # already past: nothing
    assert sim.steps == 3
    sim.dt = -1.0
    with pytest.raises(ValueError, match="dt must be above 0"):
        sim.integrate(20000.0)
    with pytest.raises(ValueError, match="step: expected a number of steps of 0 or more, got -2"):
        sim.step(-2)


def test_energy_and_momentum():
    sim = two_bodies()
    m, x, vy = sim.m, sim.x, sim.vy
    kinetic = 0.5 * m[1] * vy[1] ** 2
    potential = -6.67384e-11 * m[0] * m[1] / (x[1] - x[0])
    assert sim.energy() == pytest.approx(kinetic + potential, rel=1e-14)
    assert sim.momentum() == pytest.approx((0.0, m[1] * vy[1]), rel=1e-14)


def test_generators_take_the_command_lines_parameters():
    assert len(kelvara.Simulation.cube(100)) == 100
    assert len(kelvara.Simulation.spiral(64, impulse=10.0)) == 64
    assert len(kelvara.Simulation.disc(20000)) == 20000
    lattice = kelvara.Simulation.cube(9, spacing=5.0, mass=(3.0, 3.0), diameter=(1.0, 1.0))
    assert set(lattice.m) == {3.0} and sorted(set(lattice.x))[1] - sorted(set(lattice.x))[0] == 5.0
    with pytest.raises(ValueError, match="cube: expected a whole number from 0 to 2097152, got 3000000"):
        kelvara.Simulation.cube(3000000)
    with pytest.raises(ValueError, match="disc: expected a whole number from 1"):
        kelvara.Simulation.disc(0)
    with pytest.raises(ValueError, match="spacing: not a finite number"):
        kelvara.Simulation.spiral(10, spacing=math.nan)


def test_a_saved_scenario_carries_the_run_and_reads_back(tmp_path):
    sim = kelvara.Simulation(SOLSYS)
    sim.integrator, sim.dt, sim.tolerance = "ias15", 7200.0, 1e-11
    sim.add(name="Komet", mass=1e14, diameter=1e4, x=5e11, y=0, vx=0, vy=1.2e4)
    sim.save(tmp_path / "out.xgs")
    again = kelvara.Simulation(tmp_path / "out.xgs")
    assert (again.integrator, again.dt, again.tolerance) == ("ias15", 7200.0, 1e-11)
    assert again.names == sim.names
    for field in FIELDS:
        assert np.allclose(getattr(again, field), getattr(sim, field), rtol=1e-14, atol=0)
    assert "bodies 11 -> 11" in run_cli("run", tmp_path / "out.xgs", "--steps", 2)


def test_the_adaptive_method_chooses_its_steps_until_dt_is_set(tmp_path):
    """Without a step from the file or from dt, ias15 chooses its first step
    from the bodies and bounds no step (dt reads inf, and a save leaves the
    step out); the fixed-step methods keep the default second; a dt set is
    the adaptive method's first and largest step again."""
    sim = kelvara.Simulation(SOLSYS)
    assert sim.dt == 1.0
    sim.integrator = "ias15"
    assert sim.dt == math.inf
    sim.step(1)
    assert 1e5 < sim.time < 2e5
    sim.save(tmp_path / "chosen.xgs")
    assert "timestep=" not in (tmp_path / "chosen.xgs").read_text()
    again = kelvara.Simulation(tmp_path / "chosen.xgs")
    assert (again.integrator, again.dt) == ("ias15", math.inf)
    sim.integrator = "leapfrog"
    assert sim.dt == 1.0
    sim.integrator, sim.dt = "ias15", 3600.0
    start = sim.time
    sim.step(2)
    assert sim.time - start == pytest.approx(7200.0, rel=1e-12)
    assert sim.dt == 3600.0


def test_file_errors_are_python_exceptions(tmp_path):
    with pytest.raises(OSError, match="missing.xgs"):
        kelvara.Simulation(tmp_path / "missing.xgs")
    (tmp_path / "bad.xgs").write_text("<gsystem><masseobj>")
    with pytest.raises(ValueError, match="bad.xgs"):
        kelvara.Simulation(tmp_path / "bad.xgs")
    with pytest.raises(RuntimeError, match="bad.xgs"):
        kelvara.Simulation.resume(tmp_path / "bad.xgs")
    with pytest.raises(OSError):
        kelvara.Simulation(SOLSYS).save(tmp_path / "no folder" / "out.xgs")


def test_every_name_has_its_documentation():
    for owner in (kelvara, kelvara.Simulation, kelvara.Merge):
        for name in dir(owner):
            if name.startswith("_") or name in ("integrators", "forces"):
                continue
            assert (getattr(owner, name).__doc__ or "").strip(), f"{owner.__name__}.{name} has no docstring"
    text = pydoc.render_doc(kelvara, renderer=pydoc.plaintext)
    for words in ("integrate(", "dump_exact(", "KeyboardInterrupt", "Simulation.resume", "class Merge"):
        assert words in text
