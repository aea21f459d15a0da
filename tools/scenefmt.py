#!/usr/bin/env python3
"""Writes scene, template and level files in the compact form the content is kept in.

A value that fits on one line (at most WIDTH characters with its indent) stays on one line;
larger objects and lists open one entry per line, indented by two spaces, except long lists of
plain numbers (terrain heights), which fill their lines. Key order is kept.
Floats that carry binary noise (187.00000000000003) are written rounded to six decimals.

  tools/scenefmt.py FILE...          rewrite the files in place
  tools/scenefmt.py --check FILE...  exit 1 and name every file that is not in compact form
"""

import json
import sys

WIDTH = 120


def number(value):
    if isinstance(value, bool) or not isinstance(value, float):
        return json.dumps(value)
    rounded = round(value, 6)
    if abs(rounded - value) < 1e-9:
        value = rounded
    if value == int(value) and abs(value) < 1e15:
        return str(int(value))
    return repr(value)


def inline(value):
    if isinstance(value, dict):
        return "{" + ", ".join(json.dumps(k) + ": " + inline(v) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(inline(v) for v in value) + "]"
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return number(value)
    return json.dumps(value, ensure_ascii=False)


def block(value, indent, lead):
    """`lead` is what stands before the value on its first line (indent and key)."""
    one = inline(value)
    if len(lead) + len(one) <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return lead + one
    pad = " " * (indent + 2)
    if isinstance(value, list) and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
        lines, current = [], pad
        for v in value:
            item = number(v)
            if current != pad and len(current) + len(item) + 1 > WIDTH:
                lines.append(current.rstrip())
                current = pad
            current += item + ", "
        lines.append(current[:-2])
        return lead + "[\n" + "\n".join(lines) + "\n" + " " * indent + "]"
    if isinstance(value, dict):
        items = list(value.items())
        lines = [block(v, indent + 2, pad + json.dumps(k) + ": ") for k, v in items]
        open_, close = "{", "}"
    else:
        lines = [block(v, indent + 2, pad) for v in value]
        open_, close = "[", "]"
    return lead + open_ + "\n" + ",\n".join(lines) + "\n" + " " * indent + close


def format_text(text):
    return block(json.loads(text), 0, "") + "\n"


def main(argv):
    check = False
    if argv and argv[0] == "--check":
        check, argv = True, argv[1:]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    status = 0
    for path in argv:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        formatted = format_text(text)
        if formatted == text:
            continue
        if check:
            print(f"{path}: not in compact form (run tools/scenefmt.py {path})")
            status = 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(formatted)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
