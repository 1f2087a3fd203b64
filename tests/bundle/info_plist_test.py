#!/usr/bin/env python3
"""The bundle's Info.plist parses as a property list and holds every key with its value:
the built one (no update settings), and one written with update settings that need escaping.
Usage: info_plist_test.py <cmake> <WriteInfoPlist.cmake> <built Info.plist> <project version>"""
import os
import plistlib
import subprocess
import sys
import tempfile

cmake, script, built, version = sys.argv[1:5]

COMMON = {
    "CFBundleExecutable": "Hollisk",
    "CFBundleName": "Vantry",
    "CFBundleDisplayName": "Vantry",
    "CFBundlePackageType": "APPL",
    "CFBundleIconFile": "AppIcon",
    "LSMinimumSystemVersion": "26.0",
    "LSApplicationCategoryType": "public.app-category.games",
    "NSHighResolutionCapable": True,
}
SPARKLE = ("SUFeedURL", "SUPublicEDKey", "SUEnableAutomaticChecks")
failures = []


def check(path, expected, absent):
    with open(path, "rb") as f:
        plist = plistlib.load(f)
    for key, value in expected.items():
        if plist.get(key) != value:
            failures.append(f"{path}: {key} is {plist.get(key)!r}, expected {value!r}")
    for key in absent:
        if key in plist:
            failures.append(f"{path}: {key} must be absent")
    if not plist.get("NSHumanReadableCopyright", "").startswith("Copyright"):
        failures.append(f"{path}: no copyright")


check(built, {**COMMON, "CFBundleVersion": version, "CFBundleShortVersionString": version,
              "CFBundleIdentifier": "app.vantry.Vantry"}, SPARKLE)

with tempfile.TemporaryDirectory() as folder:
    output = os.path.join(folder, "Info.plist")
    feed = "https://updates.example.com/appcast.xml?channel=stable&os=mac"
    key = "GKvJ8mDz7Zy0b7cIl3fQ0p2T4qkUuXnXb5o2H1tBa8Y="
    subprocess.run([cmake, f"-DOUTPUT={output}", "-DVERSION=2.1.0", "-DIDENTIFIER=com.example.Game<&>",
                    f"-DFEED_URL={feed}", f"-DPUBLIC_KEY={key}", "-P", script], check=True)
    check(output, {**COMMON, "CFBundleVersion": "2.1.0", "CFBundleShortVersionString": "2.1.0",
                   "CFBundleIdentifier": "com.example.Game<&>", "SUFeedURL": feed,
                   "SUPublicEDKey": key, "SUEnableAutomaticChecks": True}, ())

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
