#!/usr/bin/env python3
# Picks the lines a commit range added or changed in product code, in a seeded random order, so that
# a sample of one-line mutants can be drawn again from the same lines.
# Usage: pick.py FROM TO SEED COUNT   (run inside the repository; prints file:line<TAB>text)
import random
import re
import subprocess
import sys

first, last, seed, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
PRODUCT = re.compile(r"^(engine|game|lib|platform|storefront|tools/(?!scripts/))[^ ]*\.(c|cpp|h)$")
# Lines that hold no behaviour of their own: blank, braces, comments, the preprocessor, access labels.
EMPTY = re.compile(r"^\s*(|[{}();,]+|[{}();,]+\s*//.*|//.*|/\*.*|\*.*|#.*|(public|private|protected):)\s*$")

diff = subprocess.run(["git", "diff", "-U0", "--no-color", "--no-renames", first, last],
                      capture_output=True, text=True, check=True).stdout
lines = []
path = None
for text in diff.splitlines():
    if text.startswith("+++ "):
        name = text[4:]
        path = name[2:] if name.startswith("b/") and PRODUCT.match(name[2:]) else None
    elif text.startswith("@@") and path:
        number = int(re.match(r"@@ -\S+ \+(\d+)", text).group(1))
    elif text.startswith("+") and path:
        if not EMPTY.match(text[1:]):
            lines.append((path, number, text[1:].strip()))
        number += 1
print("# %d candidate lines in %s..%s, seed %d" % (len(lines), first, last, seed))
for path, number, text in random.Random(seed).sample(lines, count):
    print("%s:%d\t%s" % (path, number, text))
