#!/usr/bin/env python3
"""Prints each UTF-8 line of standard input as a C string literal in Shift_JIS (CP932)."""
import sys


def escape(data: bytes) -> str:
    out, after_hex = [], False
    for c in data:
        ch = chr(c)
        if 0x20 <= c < 0x7F and ch not in '"\\' and not (after_hex and ch in "0123456789abcdefABCDEF"):
            out.append(ch)
            after_hex = False
        elif c == 0x0A:
            out.append("\\n")
            after_hex = False
        else:
            out.append("\\x%02x" % c)
            after_hex = True
    return '"' + "".join(out) + '"'


for line in sys.stdin.read().splitlines():
    text = line.replace("\\n", "\n").replace("\\x1e", "\x1e").replace("\\x1f", "\x1f")
    data = text.encode("cp932")
    print("%s  // %s (%d bytes)" % (escape(data), line, len(data)))
