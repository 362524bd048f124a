"""The module as a neighbour in the interpreter: Ctrl+C stops a run at a step
boundary with KeyboardInterrupt, other Python threads run while it steps, and
a simulation stepping in one thread refuses to be touched from another."""

import os
import queue
import signal
import subprocess
import sys
import threading
import time

import pytest

import kelvara
from conftest import cli_dump

LATTICE = ["--cube", 900, "--spacing", 1e11, "--dt", 20000]

INTERRUPTED = """
import sys, kelvara
sim = kelvara.Simulation.cube(900, spacing=1e11)
sim.dt = 20000
sim.threads = int(sys.argv[3])
big = kelvara.Simulation.disc(400000) if sys.argv[2] == "energy" else None
print("ready", flush=True)
try:
    if sys.argv[2] == "step":
        sim.step(10**12)
    elif sys.argv[2] == "integrate":
        sim.integrate(1e300)
    else:  # a pair sum of minutes
        big.energy()
except KeyboardInterrupt:
    sim.dump_exact(sys.argv[1])
    print("interrupted", sim.steps, sim.time, flush=True)
"""


@pytest.mark.parametrize("call, threads", [("step", 0), ("integrate", 2), ("energy", 0)])
def test_ctrl_c_stops_at_a_step_boundary(tmp_path, call, threads):
    dump = tmp_path / "interrupted.txt"
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, str(dump), call, str(threads)],
                             stdout=subprocess.PIPE, text=True, env=os.environ)
    # Lines through a queue, so that a child deaf to Ctrl+C fails the test
    # instead of hanging it.
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(each) for each in child.stdout], daemon=True).start()
    try:
        assert lines.get(timeout=60).strip() == "ready"
        time.sleep(0.5)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        try:
            line = lines.get(timeout=30).split()
        except queue.Empty:
            pytest.fail("no KeyboardInterrupt 30 s after Ctrl+C")
        answered = time.monotonic() - sent
        assert child.wait(timeout=30) == 0
    finally:
        child.kill()
        child.wait()
    # A second is the aim; the bound leaves room for a busy machine.
    assert answered < 5.0, f"KeyboardInterrupt came {answered:.2f} s after Ctrl+C"
    assert line[0] == "interrupted"
    steps = int(line[1])
    assert float(line[2]) == steps * 20000
    assert steps > 0 or call == "energy"
    # Whole: exactly the bodies of that many steps.
    assert dump.read_bytes() == cli_dump(tmp_path, *LATTICE, "--threads", threads, "--steps", steps)


def test_other_threads_run_during_integrate():
    """A thread counting runs during integrate at a good part of the pace it
    counts at while this thread sleeps. Holding the interpreter's lock, the
    call would let it count only at the switches before and after."""
    sim = kelvara.Simulation.cube(1600, spacing=1e11)
    sim.dt = 20000
    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1

    def pace(wait):
        begin, before = time.monotonic(), counted[0]
        wait()
        return (counted[0] - before) / (time.monotonic() - begin)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        alone = pace(lambda: time.sleep(0.3))
        during = pace(lambda: sim.integrate(300 * 20000.0))
    finally:
        stop.set()
        counter.join()
    assert sim.steps == 300
    assert during > 0.1 * alone, f"the other thread counted {during:.0f}/s during integrate, {alone:.0f}/s alone"


def test_a_stepping_simulation_refuses_other_threads():
    sim = kelvara.Simulation.cube(1600, spacing=1e11)
    sim.dt = 20000
    stepper = threading.Thread(target=sim.step, args=(400,))
    stepper.start()
    refused = None
    deadline = time.monotonic() + 10
    while stepper.is_alive() and refused is None and time.monotonic() < deadline:
        try:
            sim.x
        except RuntimeError as error:
            refused = str(error)
    if refused is not None:
        with pytest.raises(RuntimeError):
            sim.dt = 1.0
    stepper.join()
    assert refused == "the simulation is stepping in another thread; wait until it returns"
    assert sim.steps == 400 and sim.dt == 20000
