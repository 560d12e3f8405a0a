#!/usr/bin/env python3
"""Turns docs/cli.md into sections for help2man's --include, so that the man page says what the page
says: markdown_to_h2m.py MARKDOWN > FILE.h2m

It reads the few forms the page uses and refuses any other, so that nothing is dropped unseen:
  # title                   left out (help2man writes NAME and SYNOPSIS)
  text before the first ##  the DESCRIPTION
  ## Heading                a section, [HEADING]
  ### Heading               a subsection (.SS)
  paragraphs, "- " items    .PP, .IP with a bullet
  | tables |                one .TP item per row: the first cell the tag, the others its text
  ``` blocks ```            preformatted (.nf), indented
  `code`, **bold**          bold
The page ends at the line that starts with END_MARK; what follows it is for developers.
"""

import re
import sys

END_MARK = "<!-- The man page ends here"


def escape(text):
    """Text as roff reads it: a backslash printed as one, and every character past ASCII by its code
    point (\\[u6253]), so that the page is ASCII whatever locale help2man runs in."""
    return "".join(f"\\[u{ord(c):04X}]" if ord(c) > 127 else c for c in text.replace("\\", "\\e"))


def inline(text):
    """Markdown's code spans and bold as roff's bold; a code span's hyphens as minus signs, so that
    options can be searched for and copied."""
    parts = re.split(r"(`[^`]*`|\*\*[^*]+\*\*)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) >= 2:
            out.append("\\fB" + escape(part[1:-1]).replace("-", "\\-") + "\\fR")
        elif part.startswith("**") and part.endswith("**"):
            out.append("\\fB" + escape(part[2:-2]) + "\\fR")
        else:
            if "`" in part or "**" in part:
                raise ValueError(f"an unclosed code span or bold in: {text}")
            out.append(escape(part))
    return "".join(out)


def line(text):
    """One output line: a line that roff would take for a request, or help2man for a section or a
    pattern, starts with a zero-width character."""
    return "\\&" + text if text[:1] in (".", "'", "[", "/") else text


def cells(row):
    """The cells of a table row; `\\|` is a bar inside a cell."""
    inner = row.strip()
    if not (inner.startswith("|") and inner.endswith("|")):
        raise ValueError(f"a table row that does not start and end with |: {row}")
    return [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", inner[1:-1])]


def convert(lines):
    out = []
    section = False  # whether a section is open (text before the first ## is the DESCRIPTION)
    fresh = True  # at the start of a section or subsection: no .PP needed
    k = 0

    def paragraph(mark):
        nonlocal fresh
        if mark == ".PP" and fresh:
            pass
        else:
            out.append(mark)
        fresh = False

    def open_description():
        nonlocal section, fresh
        if not section:
            out.append("[DESCRIPTION]")
            section, fresh = True, True

    while k < len(lines):
        text = lines[k]
        if text.startswith(END_MARK):
            break
        if not text.strip():
            k += 1
            continue
        if text.startswith("# "):
            k += 1
            continue
        if text.startswith("## "):
            out.append("")
            out.append("[" + text[3:].strip().upper() + "]")
            section, fresh = True, True
            k += 1
            continue
        open_description()
        if text.startswith("### "):
            out.append('.SS "' + inline(text[4:].strip()).replace('"', '\\(dq') + '"')
            fresh = True
            k += 1
            continue
        if text.startswith("```"):
            k += 1
            paragraph(".PP")
            out.append(".RS 4")
            out.append(".nf")
            while k < len(lines) and not lines[k].startswith("```"):
                out.append(line(escape(lines[k]).replace("-", "\\-")))
                k += 1
            if k == len(lines):
                raise ValueError("a code block that does not end")
            out.append(".fi")
            out.append(".RE")
            fresh = False
            k += 1
            continue
        if text.startswith("|"):
            header = cells(text)
            if k + 1 >= len(lines) or not re.fullmatch(r"\|(\s*:?-+:?\s*\|)+", lines[k + 1].strip()):
                raise ValueError(f"a table without its line of dashes: {text}")
            k += 2
            while k < len(lines) and lines[k].startswith("|"):
                row = cells(lines[k])
                if len(row) != len(header):
                    raise ValueError(f"a row of {len(row)} cells in a table of {len(header)}: {lines[k]}")
                out.append(".TP")
                out.append(line(inline(row[0])))
                if len(row) == 2:
                    out.append(line(inline(row[1])))
                else:
                    rest = [f"{inline(h)}: {inline(c)}" for h, c in zip(header[1:], row[1:]) if c]
                    out.append("\n.br\n".join(line(r) for r in rest))
                k += 1
            fresh = False  # what follows starts a paragraph of its own
            continue
        if text.startswith("- "):
            item = [text[2:].strip()]
            k += 1
            while k < len(lines) and lines[k].startswith("  ") and lines[k].strip():
                item.append(lines[k].strip())
                k += 1
            paragraph(".IP \\(bu 2")
            out.append(line(inline(" ".join(item))))
            continue
        if text.startswith("<!--"):
            if "-->" not in text:
                raise ValueError(f"a comment of more than one line: {text}")
            k += 1
            continue
        if re.match(r"(#|>|\d+\.|\*|\+)\s", text) or text.startswith(" "):
            raise ValueError(f"a form of Markdown this page does not use: {text}")
        words = []
        while k < len(lines) and lines[k].strip() and not re.match(r"(#|```|\||- |<!--)", lines[k]):
            words.append(lines[k].strip())
            k += 1
        paragraph(".PP")
        out.append(line(inline(" ".join(words))))
    return "\n".join(out).lstrip("\n") + "\n"


def main():
    if len(sys.argv) != 2:
        print("usage: markdown_to_h2m.py MARKDOWN > FILE.h2m", file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as source:
        lines = source.read().splitlines()
    try:
        sys.stdout.write(convert(lines))
    except ValueError as error:
        print(f"markdown_to_h2m: {sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
