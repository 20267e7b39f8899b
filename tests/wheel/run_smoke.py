"""The distributable wheel's smoke test.

    python run_smoke.py WHEEL [--suite]

Checks the wheel itself (a manylinux tag, no bundled libraries, an extension
that needs nothing outside the manylinux set and exports only its entry
point), then installs it into a fresh virtualenv for every CPython 3.10 or
later found here and runs calls.py in each, in a mount namespace where
libre2, libicu and libstdc++ are hidden under empty files. With --suite the
newest interpreter's virtualenv also gets the test extras and runs the
pytest suite against the wheel in the same namespace.

Needs root for unshare -m and the bind mounts (scripts/wheel_smoke skips
where they are not permitted). Ends with an "N passed, N failed" line.
"""

from __future__ import annotations

import glob
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CALLS = Path(__file__).with_name("calls.py")

# What a manylinux extension may link against (the policies' library list).
MANYLINUX_LIBRARIES = {
    "libc.so.6", "libm.so.6", "libgcc_s.so.1", "ld-linux-x86-64.so.2",
    "libpthread.so.0", "libdl.so.2", "librt.so.1", "libstdc++.so.6",
}
HIDDEN_PATTERNS = ("libre2.so*", "libicu*.so*", "libstdc++.so*")
LIBRARY_DIRS = ("/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib", "/usr/local/lib")
HIDE = 'for f in $HIDDEN; do mount --bind /dev/null "$f" || exit 1; done; exec "$@"'
CALL_TIMEOUT = 120
SUITE_TIMEOUT = 600


def run(command, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def check_wheel(wheel: Path) -> list[str]:
    """What is wrong with the wheel as a file."""
    problems = []
    if "manylinux" not in wheel.name:
        problems.append(f"{wheel.name} has no manylinux tag")
    with zipfile.ZipFile(wheel) as archive, tempfile.TemporaryDirectory() as scratch:
        libraries = [name for name in archive.namelist() if re.search(r"\.so(\.|$)", name)]
        if [name for name in libraries if not name.endswith("_native.abi3.so")]:
            problems.append(f"libraries bundled beside the module: {libraries}")
        for licence in ("RE2-LICENSE", "ICU-LICENSE"):
            if f"orvane_recipe_check/licenses/{licence}" not in archive.namelist():
                problems.append(f"the wheel lacks licenses/{licence} of the code it carries")
        module = archive.extract(next(name for name in libraries if name.endswith("_native.abi3.so")), scratch)
        dynamic = run(["readelf", "-d", module]).stdout
        needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic))
        if needed - MANYLINUX_LIBRARIES:
            problems.append(f"the module needs {sorted(needed - MANYLINUX_LIBRARIES)}")
        exported = run(["nm", "-D", "--defined-only", module]).stdout.split()[2::3]
        if exported != ["PyInit__native"]:
            problems.append(f"the module exports {exported[:10]}")
    return problems


def interpreters() -> list[tuple[str, str]]:
    """(version, path) of each distinct CPython 3.10 or later, oldest first."""
    pyenv = os.environ.get("PYENV_ROOT", os.path.expanduser("~/.pyenv"))
    candidates = glob.glob("/usr/bin/python3*") + glob.glob("/usr/local/bin/python3*")
    candidates += glob.glob(f"{pyenv}/versions/*/bin/python3")
    found: dict[str, tuple[str, str]] = {}
    for path in candidates:
        if not re.fullmatch(r"python3(\.\d+)?", os.path.basename(path)) or not os.access(path, os.X_OK):
            continue
        probe = run([path, "-c", "import sys; print(sys.implementation.name, sys.version.split()[0], sys.version_info >= (3, 10))"])
        fields = probe.stdout.split()
        if probe.returncode == 0 and fields[0] == "cpython" and fields[2] == "True":
            found.setdefault(os.path.realpath(path), (fields[1], path))
    return sorted(set(found.values()), key=lambda item: tuple(int(part) for part in item[0].split(".")))


def hidden_files() -> list[str]:
    files = {os.path.realpath(path) for folder in LIBRARY_DIRS for pattern in HIDDEN_PATTERNS
             for path in glob.glob(f"{folder}/{pattern}")}
    return sorted(path for path in files if os.path.isfile(path))


def in_namespace(command: list[str], hidden: list[str], timeout: int) -> subprocess.CompletedProcess:
    env = {**os.environ, "HIDDEN": " ".join(hidden)}
    env.pop("PYTHONPATH", None)
    return run(["unshare", "-m", "sh", "-c", HIDE, "sh", *command], env=env, cwd=ROOT, timeout=timeout)


def install(python: str, venv: Path, requirement: str, offline: bool) -> subprocess.CompletedProcess:
    command = [sys.executable, "-m", "pip", "--python", str(venv / "bin" / "python"), "install", "-q",
               "--disable-pip-version-check", requirement]
    return run(command + (["--no-deps", "--no-index"] if offline else []))


def main(argv: list[str]) -> int:
    wheel = Path(argv[1]).resolve()
    suite = "--suite" in argv[2:]
    hidden = hidden_files()
    passed, failed = 0, 0

    def outcome(name: str, problems: list[str]) -> None:
        nonlocal passed, failed
        if problems:
            failed += 1
            print(f"FAIL {name}:\n  " + "\n  ".join(problems))
        else:
            passed += 1
            print(f"PASS {name}")

    outcome(f"wheel {wheel.name} ({wheel.stat().st_size} bytes)", check_wheel(wheel))
    found = interpreters()
    print("interpreters:", ", ".join(f"{version} ({path})" for version, path in found))
    print("hidden:", " ".join(hidden))
    with tempfile.TemporaryDirectory(prefix="wheel-smoke-") as scratch:
        for number, (version, python) in enumerate(found):
            venv = Path(scratch) / f"venv-{version}"
            problems = []
            made = run([python, "-m", "venv", "--without-pip", str(venv)])
            step = made if made.returncode else install(python, venv, str(wheel), offline=True)
            if step.returncode:
                problems.append(step.stdout + step.stderr)
            else:
                calls = in_namespace([str(venv / "bin" / "python"), str(CALLS), str(ROOT / "examples/sample-recipe"),
                                      *hidden], hidden, CALL_TIMEOUT)
                print(calls.stdout, end="")
                if calls.returncode:
                    problems.append(calls.stdout + calls.stderr)
            outcome(f"calls under {version}", problems)
            if suite and number == len(found) - 1 and not problems:
                extras = install(python, venv, f"{wheel}[test]", offline=False)
                tests = extras if extras.returncode else in_namespace(
                    [str(venv / "bin" / "python"), "-m", "pytest", "-q", "-p", "no:cacheprovider", "tests/python"],
                    hidden, SUITE_TIMEOUT)
                print(tests.stdout[-2000:], end="")
                outcome(f"pytest suite under {version}", [tests.stderr[-4000:] or "failed"] if tests.returncode else [])
    print(f"wheel_smoke: {passed} passed, {failed} failed")
    return 1 if failed or not found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
