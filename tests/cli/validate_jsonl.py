#!/usr/bin/python3
"""Validates every line of JSON Lines reports against the report schema.

Usage: validate_jsonl.py SCHEMA FILE...; prints each invalid line's problem and
exits 1 when there is one. Uses Debian's python3-jsonschema, not code of ours.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    bad = 0
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        if lines and lines[-1] == b"":
            lines.pop()
        if not lines:
            print(f"{path}: empty", file=sys.stderr)
            bad += 1
        for number, raw in enumerate(lines, 1):
            try:
                record = json.loads(raw.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                print(f"{path}:{number}: not JSON in UTF-8: {error}", file=sys.stderr)
                bad += 1
                continue
            for error in validator.iter_errors(record):
                print(f"{path}:{number}: {error.message}", file=sys.stderr)
                bad += 1
    sys.exit(1 if bad else 0)


main()
