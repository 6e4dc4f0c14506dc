#!/usr/bin/env python3
"""Reads a support e-mail page (HTML) with the standard library's parser and
prints what a mail reader would show as JSON: the page direction, the heading,
and the table's rows as [label, text] pairs, <br> read as a line break."""
import json
import sys
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.direction = None
        self.heading = ""
        self.rows = []
        self.links = []
        self._in = None
        self._row = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.direction = attrs.get("dir")
        elif tag == "h2":
            self._in = "h2"
        elif tag == "tr":
            self._row = []
        elif tag in ("th", "td") and self._row is not None:
            self._cell = ""
        elif tag == "br" and self._cell is not None:
            self._cell += "\n"
        elif tag == "a":
            self.links.append(attrs.get("href"))

    def handle_endtag(self, tag):
        if tag == "h2":
            self._in = None
        elif tag in ("th", "td") and self._cell is not None:
            self._row.append(self._cell)
            self._cell = None
        elif tag == "tr" and self._row is not None:
            if len(self._row) == 2:
                self.rows.append(self._row)
            self._row = None

    def handle_data(self, data):
        if self._in == "h2":
            self.heading += data
        elif self._cell is not None:
            self._cell += data


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        page = Page()
        page.feed(f.read())
    json.dump({"dir": page.direction, "heading": page.heading.strip(), "rows": page.rows, "links": page.links},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
