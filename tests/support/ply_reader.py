#!/usr/bin/env python3
"""A strict reader for ASCII PLY files, written apart from the program's writer to check it.

Usage: ply_reader.py FILE
Prints the parsed file in a plain form the tests compare with the mesh they saved:
    vertex_properties x y z red green blue alpha
    vertices N
    v <one value per property, floats as %.9g>
    faces F
    f a b c
Exits non-zero with a message on stderr for anything that is not well-formed PLY.
"""
import sys

FLOAT_TYPES = {"float", "float32", "double", "float64"}
INT_RANGES = {"uchar": (0, 255), "uint8": (0, 255), "char": (-128, 127), "int8": (-128, 127),
              "ushort": (0, 65535), "short": (-32768, 32767), "int": (-2**31, 2**31 - 1),
              "int32": (-2**31, 2**31 - 1), "uint": (0, 2**32 - 1), "uint32": (0, 2**32 - 1)}


def fail(message):
    sys.stderr.write("ply_reader: " + message + "\n")
    sys.exit(1)


def parse_scalar(token, kind, where):
    if kind in FLOAT_TYPES:
        try:
            return float(token)
        except ValueError:
            fail("%s: %r is not a number" % (where, token))
    if kind not in INT_RANGES:
        fail("%s: unknown type %s" % (where, kind))
    if not token.lstrip("-").isdigit():
        fail("%s: %r is not an integer" % (where, token))
    value = int(token)
    low, high = INT_RANGES[kind]
    if not low <= value <= high:
        fail("%s: %d outside %s" % (where, value, kind))
    return value


def main():
    if len(sys.argv) != 2:
        fail("usage: ply_reader.py FILE")
    data = open(sys.argv[1], "rb").read()
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        fail("not ASCII")
    if not text.endswith("\n") or text.endswith("\n\n") or "\r" in text:
        fail("every line must end in one newline, with no blank line at the end")
    lines = text[:-1].split("\n")

    if lines[:2] != ["ply", "format ascii 1.0"]:
        fail("bad magic/format lines: %r" % lines[:2])
    elements = []  # [name, count, [(prop_name, kind, list_count_type or None)]]
    pos = 2
    while True:
        if pos >= len(lines):
            fail("no end_header")
        words = lines[pos].split(" ")
        pos += 1
        if words == ["end_header"]:
            break
        if words[0] == "element" and len(words) == 3:
            elements.append([words[1], int(words[2]), []])
        elif words[0] == "property" and len(words) == 3 and elements:
            elements[-1][2].append((words[2], words[1], None))
        elif words[0] == "property" and len(words) == 5 and words[1] == "list" and elements:
            elements[-1][2].append((words[4], words[3], words[2]))
        else:
            fail("bad header line %r" % lines[pos - 1])

    out = []
    for name, count, props in elements:
        if name == "vertex":
            out.append("vertex_properties " + " ".join(p[0] for p in props))
            out.append("vertices %d" % count)
        elif name == "face":
            out.append("faces %d" % count)
        else:
            fail("unexpected element %s" % name)
        for i in range(count):
            if pos >= len(lines):
                fail("%s %d missing" % (name, i))
            tokens = lines[pos].split(" ")
            where = "line %d" % (pos + 1)
            pos += 1
            values = []
            t = 0
            for prop_name, kind, list_type in props:
                if list_type is None:
                    if t >= len(tokens):
                        fail(where + ": too few fields")
                    values.append(parse_scalar(tokens[t], kind, where))
                    t += 1
                else:
                    n = parse_scalar(tokens[t], list_type, where)
                    items = tokens[t + 1:t + 1 + n]
                    if len(items) != n:
                        fail(where + ": short list")
                    values.extend(parse_scalar(x, kind, where) for x in items)
                    t += 1 + n
            if t != len(tokens):
                fail(where + ": %d fields, expected %d" % (len(tokens), t))
            if name == "vertex":
                out.append("v " + " ".join("%.9g" % v if isinstance(v, float) else str(v) for v in values))
            else:
                if len(values) != 3:
                    fail(where + ": not a triangle")
                vertex_count = next((e[1] for e in elements if e[0] == "vertex"), 0)
                if any(v >= vertex_count for v in values):
                    fail(where + ": vertex number out of range")
                out.append("f " + " ".join(str(v) for v in values))
    if pos != len(lines):
        fail("%d lines after the last element" % (len(lines) - pos))
    print("\n".join(out))


if __name__ == "__main__":
    main()
