#!/usr/bin/python3
"""The help pages the program opens hang together:

- every link to a page of docs/ names a file that exists, and every #anchor an
  id on that page;
- every page has its twin in every language (NAME.html, NAME_de.html, ...); the
  languages are the suffixes of the start pages index_XX.html there are;
- every page can be reached from the start pages index.html, index_de.html,
  ..., which the help menus open.

Usage: test_docs_links.py DOCS-FOLDER
"""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import urldefrag


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])


def read(folder, name):
    page = Page()
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        page.feed(f.read())
    return page


def language_suffixes(names):
    """"" and every "_XX" for which a start page index_XX.html exists."""
    return [""] + sorted(n[len("index"):-len(".html")] for n in names
                         if n.startswith("index_") and n.endswith(".html"))


def twins(name, suffixes):
    stem = name[:-len(".html")]
    for suffix in suffixes:
        if suffix and stem.endswith(suffix):
            stem = stem[:-len(suffix)]
            break
    return [stem + suffix + ".html" for suffix in suffixes]


def main(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".html"))
    pages = {n: read(folder, n) for n in names}
    suffixes = language_suffixes(names)
    faults = []
    for name, page in pages.items():
        for href in page.links:
            if "://" in href or href.startswith("mailto:"):
                faults.append(f"{name}: external link {href} (the help pages are shipped with the program)")
                continue
            target, anchor = urldefrag(href)
            target = target or name
            if target not in pages:
                faults.append(f"{name}: link to missing page {target}")
            elif anchor and anchor not in pages[target].ids:
                faults.append(f"{name}: link to missing anchor {target}#{anchor}")
        for twin in twins(name, suffixes):
            if twin not in pages:
                faults.append(f"{name}: no other-language page {twin}")
    reached, todo = set(), ["index" + suffix + ".html" for suffix in suffixes]
    while todo:
        name = todo.pop()
        if name in reached or name not in pages:
            continue
        reached.add(name)
        todo.extend(urldefrag(h)[0] or name for h in pages[name].links)
    faults.extend(f"{name}: not reachable from the start pages" for name in names if name not in reached)
    for fault in faults:
        print(fault)
    print("FAILED" if faults else "PASSED")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
