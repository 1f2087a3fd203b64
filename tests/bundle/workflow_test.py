#!/usr/bin/env python3
"""The CI workflow parses, and its macOS job does what the first run on a Mac must prove, a step
for each: a runner whose macOS is at least the deployment target, Rosetta before the tests, the
build, the portable suite through the "macos" test preset (which leaves out every Linux-only
label and gives the tests a home of their own, made by the build), a signed engine's digests,
Sparkle checked against its pinned digest before it is unpacked, then the deploy target, the
deployed bundle's library references, its check command, and its window offscreen for a few
seconds, still running, then ended. Nothing it installs goes unused (Google Benchmark), Qt only
as the modules the build uses, and the deploy fails on any "ERROR:" line from macdeployqt.
Usage: workflow_test.py <source folder>"""
import glob
import json
import os
import re
import sys

import yaml

# Labels of tests that run on macOS too, and the tiers ("long" holds only Linux-only tests,
# "threads" the portable ones ThreadSanitizer runs); any other label must be left out by the
# macos preset.
PORTABLE_LABELS = {"bundle", "fuzz", "core", "brevane", "cli", "app", "window", "updates", "long",
                   "threads"}

source = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


with open(os.path.join(source, ".github/workflows/ci.yml")) as f:
    workflow = yaml.safe_load(f)
with open(os.path.join(source, "CMakePresets.json")) as f:
    presets = json.load(f)
with open(os.path.join(source, "cmake/Info.plist.in")) as f:
    plist = f.read()

configure = next(p for p in presets["configurePresets"] if p["name"] == "macos")
target = configure["cacheVariables"]["CMAKE_OSX_DEPLOYMENT_TARGET"]
minimum = re.search(r"<key>LSMinimumSystemVersion</key>\s*<string>([^<]+)</string>", plist)
check(minimum and minimum.group(1) == target,
      f"LSMinimumSystemVersion ({minimum and minimum.group(1)}) is not the preset's deployment "
      f"target ({target})")

job = workflow["jobs"]["macos"]
runner = re.fullmatch(r"macos-(\d+)", str(job.get("runs-on", "")))
check(runner and int(runner.group(1)) >= int(target.split(".")[0]),
      f"the macOS job runs on {job.get('runs-on')!r}, older than the deployment target {target}")

steps = [str(step.get("run", "")) for step in job["steps"]]


def first(pattern):
    """Index of the first step whose script matches, or None."""
    return next((i for i, run in enumerate(steps) if re.search(pattern, run, re.M)), None)


rosetta = first(r"softwareupdate --install-rosetta --agree-to-license")
tests = first(r"^\s*ctest\b")
build = first(r"^\s*cmake --build build-macos\s*$")
signing = first(r"tests/bundle/engine-signing\.sh \S+ build-macos/tests/engine_switch")
deploy = first(r"cmake --build build-macos --target deploy")
libraries = first(r"scripts/check-bundle-libraries build-macos/Vantry\.app")
command = first(r"Contents/MacOS/Hollisk\"? --command check")
window = first(r"QT_QPA_PLATFORM=offscreen ")
order = [("the build", build), ("the portable suite", tests),
         ("the signed engine's digests", signing), ("the deploy target", deploy),
         ("the library references", libraries), ("the check command", command),
         ("the offscreen window", window)]
for name, index in order:
    check(index is not None, f"the macOS job has no step for {name}")
found = [(name, index) for name, index in order if index is not None]
for (before, i), (after, j) in zip(found, found[1:]):
    check(i < j, f"{after} does not come after {before}")
for (name, i), (other, j) in zip(found, found[1:]):
    check(i != j, f"{name} and {other} share a step: each is a step of its own")
check(rosetta is not None and tests is not None and rosetta < tests,
      "Rosetta is not installed before the tests")
if tests is not None:
    check(re.search(r"^\s*ctest --preset macos\b", steps[tests], re.M),
          "the tests do not run through the macos test preset, where the Linux-only labels and "
          "the tests' home are kept")
if command is not None:
    check(re.search(r"codesign --verify --deep --strict", steps[command]),
          "the deployed bundle's signature is not verified")
if window is not None:
    script = steps[window]
    background = re.search(r"QT_QPA_PLATFORM=offscreen .*&\s*$", script, re.M)
    wait = re.search(r"sleep (\d+)", script)
    check(background, "the deployed window is not started offscreen in the background")
    check(wait and int(wait.group(1)) >= 5, "the window is not given a few seconds")
    check(re.search(r"kill -0 ", script) and re.search(r"^\s*kill \"?\$window", script, re.M),
          "the window is not checked to be running and then ended")
for run in steps:
    check("google-benchmark" not in run, "the macOS job installs Google Benchmark, which the "
          "macos preset does not build")

# Qt's modules, not the "qt" formula that pulls in every one of them (web engine included): the
# build's own (Quick and QML from qtdeclarative) and macdeployqt's (qttools); and the same list
# as install-deps asks a Mac for.
QT_MODULES = {"qtbase", "qtdeclarative", "qttools"}
install = first(r"^\s*brew install ")
if install is not None:
    formulae = set(re.search(r"^\s*brew install ([^\n]*)", steps[install], re.M).group(1).split())
    check("qt" not in formulae, "the macOS job installs the whole of Qt (\"qt\")")
    check(QT_MODULES <= formulae, f"the macOS job does not install {sorted(QT_MODULES - formulae)}")
    with open(os.path.join(source, "scripts/install-deps")) as f:
        asked = re.search(r"^\s*formulae=\(([^)]*)\)", f.read(), re.M)
    check(asked and set(asked.group(1).split()) == formulae - {"qt"},
          "scripts/install-deps asks a Mac for other formulae than the macOS job installs")
check(install is not None, "the macOS job installs nothing from Homebrew")
check(not any(re.search(r"brew --prefix qt\)", run) for run in steps),
      "the macOS job looks for Qt in the prefix of the \"qt\" formula, which it does not install")
# macdeployqt says what it could not deploy on "ERROR:" lines and still succeeds.
if deploy is not None:
    script = steps[deploy]
    check(re.search(r"set -o pipefail", script) and re.search(r"\| tee \S+", script)
          and re.search(r"grep [^\n]*\"ERROR:\"", script),
          "the Deploy step does not fail on macdeployqt's ERROR: lines")

# Sparkle is downloaded: it must match its pinned digest before it is unpacked.
download = first(r"(?s)\bcurl\b.*Sparkle-")
if download is not None:
    script = steps[download]
    digest = str(job.get("env", {}).get("SPARKLE_SHA256", ""))
    check(re.fullmatch(r"[0-9a-f]{64}", digest), "SPARKLE_SHA256 is not a SHA-256 digest")
    verify = script.find("shasum -a 256 -c")
    unpack = script.find("tar -xf")
    check(0 <= verify < unpack, "Sparkle is unpacked before its digest is checked")

# Every label of a test that cannot run on macOS is left out by the preset.
test_preset = next(p for p in presets["testPresets"] if p["name"] == "macos")
excluded = test_preset.get("filter", {}).get("exclude", {}).get("label", "")
labels = set()
for cmake in glob.glob(os.path.join(source, "tests/**/CMakeLists.txt"), recursive=True):
    with open(cmake) as f:
        for listed in re.findall(r"\bLABELS\s+\"?([A-Za-z0-9_.;-]+)", f.read()):
            labels.update(listed.split(";"))
for label in sorted(labels - PORTABLE_LABELS):
    check(excluded and re.search(excluded, label),
          f"the macos test preset runs the Linux-only label {label!r} (exclude: {excluded!r})")
for label in sorted(PORTABLE_LABELS & labels):
    check(not (excluded and re.search(excluded, label)),
          f"the macos test preset leaves out {label!r}, which runs on macOS")
environment = test_preset.get("environment", {})
home = "${sourceDir}/build-macos/test-home"
check(environment.get("CFFIXED_USER_HOME") == home and environment.get("HOME") == home,
      f"the macos test preset gives the tests no home folder of their own ({home})")
with open(os.path.join(source, "tests/CMakeLists.txt")) as f:
    check(re.search(r"file\(MAKE_DIRECTORY \$\{CMAKE_BINARY_DIR\}/test-home\)", f.read()),
          "the build does not make the macos test preset's home folder")
check(configure.get("binaryDir") == "${sourceDir}/build-macos",
      "the macos preset does not build in build-macos, where its tests' home is")

for failure in failures:
    print("FAIL", failure)
print(f"{'FAILED' if failures else 'ok'}: the CI workflow's macOS job")
sys.exit(1 if failures else 0)
