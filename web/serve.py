#!/usr/bin/env python3
"""Serves build/web for a browser: `serve.py --root DIR --listen ADDR:PORT` (wasm does not load from file://)."""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"}

    def end_headers(self):
        # A rebuilt page must not mix with a cached wasm of the previous build.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "--quiet" not in sys.argv:
            super().log_message(fmt, *args)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--listen", default="127.0.0.1:8080")
    p.add_argument("--quiet", action="store_true")
    a = p.parse_args()
    host, _, port = a.listen.rpartition(":")
    server = http.server.ThreadingHTTPServer((host or "127.0.0.1", int(port)), functools.partial(Handler, directory=a.root))
    print(f"http://{server.server_address[0]}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
