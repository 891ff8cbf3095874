#!/usr/bin/python3
"""The documentation in the tree against the program and against itself.

    check_docs.py SOURCE_DIR PROGRAM KEY_LIST MANUAL_PAGE   (the built one, BUILD/linux/glimmerset.6)

- The README's picture is what the renderer draws for the command written beside it
  (README_PICTURE below), pixel for pixel.
- The README's keys (between its <!-- keys --> and <!-- end keys --> lines) are the text
  `glimmerset_key_list markdown` writes from the program's table, and its usage lines
  (between <!-- usage --> and <!-- end usage -->, in a code block) are those of --help.
- docs/options.md's table names exactly the options of the manual page, every spelling.
- Every relative link of README.md and docs/*.md names a file of the tree, and a link to
  a heading (#anchor) names one that is there, by GitHub's rule for a heading's anchor.

Each failure is named on one line; the exit code is 1 if there was any.
"""
import os
import re
import subprocess
import sys
import tempfile

# The picture at the top of the README, and the arguments that draw it. To draw it anew
# after a change to the show: build/glimmerset --render assets/readme/show.png
# --size 960x540 --frames 300 --seed 7
README_PICTURE = "assets/readme/show.png"
PICTURE_ARGS = ["--size", "960x540", "--frames", "300", "--seed", "7"]

problems = []


def fail(text):
    problems.append(text)


def check_picture(source, program):
    from PIL import Image  # Debian's python3-pil
    with tempfile.TemporaryDirectory() as work:
        drawn = os.path.join(work, "show.png")
        subprocess.run([program, "--render", drawn, *PICTURE_ARGS], check=True)
        with Image.open(os.path.join(source, README_PICTURE)) as a, Image.open(drawn) as b:
            if a.size != b.size:
                fail(f"{README_PICTURE} is {a.size[0]}x{a.size[1]}, the renderer draws {b.size[0]}x{b.size[1]}")
            elif a.convert("RGB").tobytes() != b.convert("RGB").tobytes():
                fail(f"{README_PICTURE} is not what the renderer draws now: glimmerset --render "
                     f"{README_PICTURE} {' '.join(PICTURE_ARGS)} draws it anew")


def between(text, start, end, what):
    match = re.search(rf"^{re.escape(start)}\n(.*?)^{re.escape(end)}$", text, re.M | re.S)
    if not match:
        fail(f"README.md has no {what} between the lines {start} and {end}")
        return None
    return match.group(1)


def check_generated(source, program, key_list):
    readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    keys = between(readme, "<!-- keys -->", "<!-- end keys -->", "keys")
    want = subprocess.run([key_list, "markdown"], check=True, capture_output=True, text=True).stdout
    if keys is not None and keys.strip() != want.strip():
        fail("README.md's keys are not the program's table; put in the output of "
             "glimmerset_key_list markdown")
    usage = between(readme, "<!-- usage -->", "<!-- end usage -->", "usage lines")
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    want_usage = help_text.split("\n\n", 1)[0].strip()
    if usage is not None:
        block = re.fullmatch(r"\s*```\n(.*?)\n```\s*", usage, re.S)
        if not block or block.group(1).strip() != want_usage:
            fail("README.md's usage lines are not those of glimmerset --help")


def check_options_page(source, manual_page):
    """The full text's table (its rows' first cells) against the manual page's items of
    options, which are made from the program's table, every spelling included."""
    page = open(os.path.join(source, "docs", "options.md"), encoding="utf-8").read()
    spelling = r"(?<![\w-])--?[a-z][a-z0-9-]*"
    roff = open(manual_page, encoding="utf-8").read()
    options = re.search(r"^\.SH OPTIONS$(.*?)^\.SH ", roff, re.M | re.S)
    if not options:
        fail(f"{manual_page} has no OPTIONS section")
        return
    lines = options.group(1).splitlines()
    want = set()
    for tag, line in zip(lines, lines[1:]):
        if tag == ".TP":
            want |= set(re.findall(spelling, re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-")))
    have = set()
    for row in re.findall(r"^\| (`[^|]*) \|", page, re.M):
        have |= set(re.findall(spelling, row))
    for name in sorted(want - have):
        fail(f"docs/options.md has no row for {name}, which the program's table of options holds")
    for name in sorted(have - want):
        fail(f"docs/options.md has a row for {name}, which the program's table of options lacks")


def anchor(heading, seen):
    """GitHub's anchor of a heading: its text lower-cased, without markup and punctuation
    (letters, digits, spaces, hyphens and underscores stay), spaces made hyphens; a repeat
    gets -1, -2..."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text
    text = re.sub(r"<[^>]+>", "", text).replace("`", "").strip().lower()
    slug = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
    n = seen.get(slug, 0)
    seen[slug] = n + 1
    return slug if n == 0 else f"{slug}-{n}"


def prose(text):
    """The text without fenced code blocks and inline code, where a link is no link."""
    text = re.sub(r"^ *(```|~~~).*?^ *\1[^\n]*$", "", text, flags=re.M | re.S)
    return re.sub(r"`[^`\n]*`", "", text)


def anchors_of(path):
    seen, found = {}, set()
    for line in prose(open(path, encoding="utf-8").read()).splitlines():
        heading = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if heading:
            found.add(anchor(heading.group(1), seen))
    return found


def check_links(source):
    documents = [os.path.join(source, "README.md")]
    docs = os.path.join(source, "docs")
    if os.path.isdir(docs):
        documents += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    for document in documents:
        name = os.path.relpath(document, source)
        text = prose(open(document, encoding="utf-8").read())
        targets = re.findall(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)", text)
        targets += re.findall(r"<(?:img|a)\s[^>]*(?:src|href)=\"([^\"]+)\"", text)
        for target in targets:
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue  # an address of the web, or mailto:
            path, _, fragment = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
            if not os.path.exists(resolved):
                fail(f"{name}: the link {target} names no file of the tree")
                continue
            if fragment and resolved.endswith(".md") and fragment not in anchors_of(resolved):
                fail(f"{name}: the link {target} names no heading of {os.path.relpath(resolved, source)}")


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: check_docs.py SOURCE_DIR PROGRAM KEY_LIST MANUAL_PAGE")
    source, program, key_list, manual_page = sys.argv[1:]
    check_picture(source, program)
    check_generated(source, program, key_list)
    check_options_page(source, manual_page)
    check_links(source)
    for p in problems:
        print("docs: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
