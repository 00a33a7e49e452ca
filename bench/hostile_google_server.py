#!/usr/bin/env python3
"""A Google Fonts stand-in that misbehaves, on 127.0.0.1, for measuring the real program against it.

    bench/hostile_google_server.py PORT [--font-bytes N] [--no-length] [--trickle all|after-catalogue]
                                        [--families N] [--base-font FILE]

It answers what the program asks (see bench/google_hostile_memory.sh, which starts the program with
GLYPHORA_GOOGLE_FONTS_SITE and GLYPHORA_GOOGLE_FONTS_CSS_API pointing here):
  /metadata/fonts            a catalogue of N families ("Probe 001", ...)
  /css2?family=...&text=...  a stylesheet naming /font/<n>.ttf on this server
  /download/list?family=...  a manifest naming one font file, /font/<n>.ttf
  /font/<n>.ttf              the base font followed by NUL bytes up to --font-bytes (120 MB by default),
                             generated as it goes out, with or without a Content-Length (--no-length)
With --trickle all every answer, the catalogue included, goes out one byte a second after its head; with
--trickle after-catalogue every answer but the catalogue's does; with --trickle fonts only the font files.
Every request is logged on stderr with the time it took and how it ended.
"""
import argparse
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, quote, urlparse

CHUNK = 1 << 16


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("--font-bytes", type=int, default=120 * 1024 * 1024)
    parser.add_argument("--families", type=int, default=300)
    parser.add_argument("--trickle", choices=["none", "all", "after-catalogue", "fonts"], default="none")
    parser.add_argument("--no-length", action="store_true")
    parser.add_argument("--base-font", default="tests/fixtures/fonts/plain-regular.ttf")
    args = parser.parse_args()
    with open(args.base_font, "rb") as f:
        base = f.read()
    names = ["Probe %03d" % i for i in range(1, args.families + 1)]
    metadata = json.dumps({"familyMetadataList": [
        {"family": n, "category": "Sans Serif", "fonts": {"400": {}}, "popularity": i + 1, "designers": ["Bench"]}
        for i, n in enumerate(names)]}).encode()
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            started = time.monotonic()
            url = urlparse(self.path)
            query = parse_qs(url.query)
            base_url = "http://127.0.0.1:%d" % args.port
            if url.path == "/metadata/fonts":
                outcome = self.send(200, "application/json", metadata, args.trickle == "all")
            elif url.path == "/css2":
                family = query.get("family", ["x"])[0].split(":")[0]
                body = ("@font-face { src: url(%s/font/%s.ttf) format('truetype'); }" % (
                    base_url, quote(family))).encode()
                outcome = self.send(200, "text/css", body)
            elif url.path == "/download/list":
                family = query.get("family", ["x"])[0]
                body = json.dumps({"manifest": {"fileRefs": [
                    {"filename": "static/%s-Regular.ttf" % family.replace(" ", ""),
                     "url": "%s/font/%s.ttf" % (base_url, quote(family))}], "files": []}}).encode()
                outcome = self.send(200, "application/json", body)
            elif url.path.startswith("/font/"):
                outcome = self.send_font()
            else:
                outcome = self.send(404, "text/plain", b"absent")
            with lock:
                print("%7.1f s  %-7s %s" % (time.monotonic() - started, outcome, self.path[:80]), file=sys.stderr)

        def head(self, status, kind, length):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            if length is not None:
                self.send_header("Content-Length", str(length))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True

        def send(self, status, kind, body, trickle=None):
            self.head(status, kind, len(body))
            return self.write_all([body], trickle)

        def send_font(self):
            total = max(args.font_bytes, len(base))
            self.head(200, "font/ttf", None if args.no_length else total)

            def pieces():
                yield base
                left = total - len(base)
                zeros = bytes(CHUNK)
                while left > 0:
                    yield zeros[:min(CHUNK, left)]
                    left -= CHUNK
            return self.write_all(pieces(), args.trickle != "none")

        def write_all(self, pieces, trickle=None):
            if trickle is None:
                trickle = args.trickle in ("all", "after-catalogue")
            try:
                for piece in pieces:
                    if trickle:
                        for i in range(len(piece)):
                            self.wfile.write(piece[i:i + 1])
                            self.wfile.flush()
                            time.sleep(1)
                    else:
                        self.wfile.write(piece)
                return "sent"
            except (BrokenPipeError, ConnectionResetError):
                return "dropped"

    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.serve_forever()


if __name__ == "__main__":
    main()
