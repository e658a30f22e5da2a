#!/usr/bin/env python3
"""Puts the page together as one file: styles, scripts, the engine and its wasm inline, and a
Content-Security-Policy that allows exactly the inline parts (by their hashes), the engine's
worker (blob:) and the icon (data:), and nothing from anywhere else."""
import argparse
import base64
import hashlib
import json
import re
import subprocess


def sha256(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def raw_text(text, what):
    # Inside <script> and <style> the HTML parser ends the element at its end tag, and "<!--"
    # changes how it reads on; the parts must hold neither.
    if re.search(r"</(script|style)|<!--", text, re.IGNORECASE):
        raise SystemExit(f"assemble.py: {what} holds text that would end its element early")
    return text


def main():
    ap = argparse.ArgumentParser()
    for name in ("template", "css", "page", "worker", "icon", "version", "out"):
        ap.add_argument("--" + name, required=True)
    # Each engine's build as its path without .js and .wasm: the SIMD one, then the portable one.
    ap.add_argument("--engines", nargs=2, required=True)
    # The program that gives the page's words (Node.js, then the program's script).
    ap.add_argument("--words", nargs=2, required=True)
    a = ap.parse_args()
    read = lambda path: open(path, encoding="utf-8").read()

    style = raw_text(read(a.css), "page.css")
    page = raw_text(read(a.page), "page.js")
    workers = [raw_text(read(e + ".js") + "\n" + read(a.worker), "a worker") for e in a.engines]
    wasm = lambda path: base64.b64encode(open(path + ".wasm", "rb").read()).decode()
    words = subprocess.run(a.words, check=True, capture_output=True, encoding="utf-8").stdout
    json.loads(words)  # whole, or the build stops here
    words = raw_text(words.strip(), "the page's words")
    icon = "data:image/svg+xml;base64," + base64.b64encode(open(a.icon, "rb").read()).decode()

    csp = "; ".join([
        "default-src 'none'",
        f"script-src {sha256(page)} 'wasm-unsafe-eval'",
        f"style-src {sha256(style)}",
        "worker-src blob:",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    parts = {"CSP": csp, "STYLE": style, "PAGE_SCRIPT": page, "WORKER_SIMD": workers[0], "WORKER_PORTABLE": workers[1],
             "WASM_SIMD": wasm(a.engines[0]),
             "WASM_PORTABLE": wasm(a.engines[1]), "ICON": icon, "VERSION": a.version,
             "WORDS": words}
    html = read(a.template)
    missing = [key for key in parts if "{{" + key + "}}" not in html]
    if missing:
        raise SystemExit(f"assemble.py: the template lacks {missing}")
    # One pass, so that nothing put in is read as a marker again.
    html = re.sub(r"\{\{([A-Z_]+)\}\}", lambda m: parts[m.group(1)], html)
    with open(a.out, "w", encoding="utf-8") as out:
        out.write(html)


if __name__ == "__main__":
    main()
