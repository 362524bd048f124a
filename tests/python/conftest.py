"""What the module's tests share: this build's kelvara-cli and data, and a run
of kelvara-cli whose exact dump a run of the module must equal."""

import os
import pathlib
import subprocess

import pytest

CLI = os.environ.get("KELVARA_CLI", "kelvara-cli")
DATA = pathlib.Path(os.environ.get("KELVARA_DATA", "data"))
SOURCE = pathlib.Path(os.environ.get("KELVARA_SOURCE", "."))
SOLSYS = DATA / "solsys.xgs"


def run_cli(*args):
    """Runs kelvara-cli with args; returns its standard output, fails the test on an error."""
    done = subprocess.run([CLI, *map(str, args)], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, f"kelvara-cli {' '.join(map(str, args))}: {done.stderr}"
    return done.stdout


def cli_dump(tmp_path, *args):
    """The bytes of kelvara-cli run ARGS --dump-exact."""
    path = tmp_path / "cli.txt"
    run_cli("run", *args, "--quiet", "--dump-exact", path)
    return path.read_bytes()


def module_dump(tmp_path, sim):
    path = tmp_path / "module.txt"
    sim.dump_exact(path)
    return path.read_bytes()


@pytest.fixture
def solsys():
    return SOLSYS
