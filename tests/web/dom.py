#!/usr/bin/env python3
"""Checks a page as the browser built it (Chromium's --dump-dom): every
element is one the page is made of, no attribute can run or fetch
anything, and the texts a hostile board gave are there as text.

    dom.py DOM [TEXTS]

TEXTS (tests/golden/hostile/lastcall-texts.txt) holds a text a line after its
kind and a tab: "bbs" (the title, the heading and the caption name it),
"caller" (the whole text of a cell of the callers' table) or "remote" (in
a row of the InterBBS list, the page's third screen).
"""
import re
import sys
from html.parser import HTMLParser

# Each element the page is made of, with the attributes it may have.
ELEMENTS = {
    "html": {"lang"}, "head": set(), "meta": {"charset", "http-equiv", "content", "name"}, "title": set(),
    "style": set(), "body": set(), "h1": set(), "h2": set(), "pre": {"class", "role", "aria-label"},
    "span": {"class"}, "table": set(), "caption": set(), "thead": set(), "tbody": set(), "tr": set(),
    "th": {"scope"}, "td": {"colspan"}, "time": {"datetime"}, "p": set(), "a": {"href", "type"},
}
POLICY = "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'"


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults, self.open, self.texts = [], [], {}
        self.cells, self.screens, self.policies = [], [], []

    def handle_starttag(self, tag, attrs):
        allowed = ELEMENTS.get(tag)
        if allowed is None:
            self.faults.append(f"an element <{tag}> the page is not made of")
            allowed = set()
        for name, value in attrs:
            if name not in allowed:
                self.faults.append(f"<{tag}> has an attribute {name}={value!r}")
            if name == "href" and (":" in value or value.startswith("/")):
                self.faults.append(f"a link that leaves the page's directory: {value!r}")
        if tag == "meta" and dict(attrs).get("http-equiv", "").lower() == "content-security-policy":
            self.policies.append(dict(attrs).get("content"))
        if tag not in ("meta",):
            self.open.append(tag)
        if tag == "td":
            self.cells.append("")
        if tag == "pre":
            self.screens.append("")

    def handle_endtag(self, tag):
        while self.open and self.open.pop() != tag:
            pass

    def handle_data(self, data):
        for tag in self.open:
            self.texts[tag] = self.texts.get(tag, "") + data
        if "td" in self.open:
            self.cells[-1] += data
        if "pre" in self.open:
            self.screens[-1] += data


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    page = Page()
    page.feed(open(sys.argv[1], encoding="utf-8").read())
    page.close()
    faults = page.faults
    for source in re.findall(r"url\(\s*['\"]?([^)'\"]*)", page.texts.get("style", "")):
        if not source.startswith("data:"):
            faults.append(f"the style fetches {source!r}")
    if "@import" in page.texts.get("style", ""):
        faults.append("the style imports another")
    if page.policies not in ([POLICY], [POLICY.replace("; base-uri", "; font-src data:; base-uri")]):
        faults.append(f"the policy is {page.policies!r}")
    checked = 0
    if len(sys.argv) == 3:
        for line in open(sys.argv[2], encoding="utf-8").read().splitlines():
            kind, text = line.split("\t", 1)
            checked += 1
            if kind == "bbs":
                for tag, want in (("title", text), ("h1", text), ("caption", "The last callers to " + text)):
                    if page.texts.get(tag) != want:
                        faults.append(f"<{tag}> shows {page.texts.get(tag)!r}, not {want!r}")
            elif kind == "caller" and text not in page.cells:
                faults.append(f"no cell of the table shows {text!r}")
            elif kind == "remote" and (len(page.screens) < 3 or text not in page.screens[2]):
                faults.append(f"the InterBBS list does not show {text!r}")
    for fault in faults:
        print(f"{sys.argv[1]}: {fault}")
    print(f"{sys.argv[1]}: {len(faults)} faults; {checked} texts of the board looked for")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
