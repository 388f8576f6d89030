#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every test carries exactly one of the four labels, so `ctest -L unit` and
`ctest -LE slow` choose what they say and no test runs in two of them."""
import json
import subprocess
import sys

LABELS = {"unit", "e2e", "proof", "slow"}

listing = json.loads(subprocess.check_output(
    [sys.argv[1], "--test-dir", sys.argv[2], "--show-only=json-v1"]))
wrong = []
for test in listing["tests"]:
    labels = []
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            labels = prop["value"]
    if len(labels) != 1 or labels[0] not in LABELS:
        wrong.append(f"{test['name']}: {labels or 'no label'}")
if not listing["tests"]:
    sys.exit("no tests listed")
if wrong:
    print("tests without exactly one of", sorted(LABELS))
    print("\n".join(wrong))
    sys.exit(1)
print("every test has one label")
