#!/usr/bin/env python3
"""Runs clang-tidy-16 over the project's own translation units, in parallel, and fails on any
finding. A clean result is remembered, keyed on the unit's preprocessed source, its flags, the
.clang-tidy files that apply to it and the clang-tidy version, so an unchanged unit is not
analysed again; a finding is never remembered.

    tidy.py BUILD_DIR [PREFIX...]    BUILD_DIR holds the compile_commands.json of a built tree;
                                     PREFIX limits the run to sources under it, e.g. core/src
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import time
from pathlib import Path

TIDY = "clang-tidy-16"
COMPILER = "clang++-16"
SOURCE_FOLDERS = ("base", "core", "tools", "Corvina", "tests", "fuzz")


def cache_folder() -> Path:
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    folder = Path(base) / "tessary-tidy"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def own_units(root: Path, build: Path, prefixes: list[str]) -> list[dict]:
    units = []
    for entry in json.loads((build / "compile_commands.json").read_text()):
        source = Path(entry["file"])
        if not source.is_relative_to(root) or source.is_relative_to(build):
            continue
        relative = source.relative_to(root)
        if relative.parts[0] in SOURCE_FOLDERS and (not prefixes or any(relative.is_relative_to(p) for p in prefixes)):
            units.append(entry)
    return units


def preprocess_arguments(entry: dict) -> list[str]:
    arguments = shlex.split(entry["command"])
    kept, skip = [COMPILER], False
    for argument in arguments[1:]:
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument != "-c":
            kept.append(argument)
    return kept + ["-E", "-P"]


def extra_arguments(source: str) -> list[str]:
    # The path-sensitive analyzer costs most of the time; the tests get the other checks only.
    return ["--checks=-clang-analyzer-*"] if Path(source).parts[0] == "tests" else []


def applying_configs(root: Path, source: Path) -> bytes:
    """The .clang-tidy files from the unit's folder up to the root, each of which may apply."""
    configs = b""
    for folder in source.parents:
        config = folder / ".clang-tidy"
        if config.is_file():
            configs += config.read_bytes()
        if folder == root:
            break
    return configs


def unit_key(entry: dict, root: Path, context: bytes, extra: list[str]) -> str:
    preprocessed = subprocess.run(preprocess_arguments(entry), cwd=entry["directory"], check=True,
                                  capture_output=True).stdout
    # Paths of the checkout (from __FILE__ and the flags) are left out, so clones share the cache.
    root_bytes = str(root).encode()
    digest = hashlib.sha256(context)
    digest.update(applying_configs(root, Path(entry["file"])))
    digest.update(entry["command"].encode().replace(root_bytes, b"@"))
    digest.update(" ".join(extra).encode())
    digest.update(preprocessed.replace(root_bytes, b"@"))
    return digest.hexdigest()


def check(entry: dict, root: Path, build: Path, context: bytes, cache: Path) -> tuple[str, str | None]:
    source = str(Path(entry["file"]).relative_to(root))
    extra = extra_arguments(source)
    key = unit_key(entry, root, context, extra)
    if (cache / key).exists():
        return source, None
    header_filter = "^" + str(root) + "/(" + "|".join(SOURCE_FOLDERS) + ")/"
    result = subprocess.run([TIDY, "-p", str(build), "--quiet", "--header-filter=" + header_filter, *extra, entry["file"]],
                            cwd=root, capture_output=True, text=True)
    findings = "\n".join(line for line in result.stdout.splitlines() if line.strip())
    if result.returncode != 0 or "warning:" in findings or "error:" in findings:
        return source, (findings + "\n" + result.stderr).strip()
    (cache / key).touch()
    return source, None


def main() -> int:
    root = Path(__file__).resolve().parent.parent
    build = Path(sys.argv[1]).resolve()
    cache = cache_folder()
    context = subprocess.run([TIDY, "--version"], check=True, capture_output=True).stdout
    units = own_units(root, build, sys.argv[2:])
    started = time.monotonic()
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        futures = [pool.submit(check, entry, root, build, context, cache) for entry in units]
        for future in concurrent.futures.as_completed(futures):
            source, findings = future.result()
            if findings:
                failed += 1
                print(f"--- {source}\n{findings}", flush=True)
    print(f"clang-tidy: {len(units)} units, {failed} with findings, {time.monotonic() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
