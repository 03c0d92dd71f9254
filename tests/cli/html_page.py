#!/usr/bin/env python3
"""Reads a Quillory HTML page with the standard library's parser.

html_page.py PAGE column HEADING   the cells of the items' column, one a line
html_page.py PAGE fact TERM        the value of a header or totals fact
"""
import sys
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.headings, self.rows, self.facts = [], [], []
        self.cell = None
        self.term = None
        self.where = None

    def handle_starttag(self, tag, attrs):
        if tag in ("th", "td", "dt", "dd"):
            self.cell = ""
        if tag == "tr":
            self.rows.append([])

    def handle_endtag(self, tag):
        if self.cell is None:
            return
        if tag == "th":
            self.headings.append(self.cell)
        elif tag == "td":
            self.rows[-1].append(self.cell)
        elif tag == "dt":
            self.term = self.cell
        elif tag == "dd":
            self.facts.append((self.term, self.cell))
        else:
            return
        self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def main():
    path, what, name = sys.argv[1:4]
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    if what == "column":
        i = page.headings.index(name)
        for row in page.rows:
            if row:
                print(row[i])
    else:
        print("\n".join(v for t, v in page.facts if t == name))


main()
