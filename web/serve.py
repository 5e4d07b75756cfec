#!/usr/bin/env python3
"""Serves build/web for a browser: `serve.py --root DIR --listen ADDR:PORT` (wasm does not load from file://).

A file with a brotli (.br) or gzip (.gz) copy beside it, made by web/finish.js, is sent as that copy with
Content-Encoding when the browser accepts it. --mount /PREFIX/=DIR serves another folder under a path
(the browser test's native frames); --api /PREFIX/=URL passes requests under a path on to a server, so
the page reaches it from its own origin (no CORS)."""
import argparse
import functools
import http.client
import http.server
import os
import sys
import urllib.parse

# Requests the API proxy passes on at most (the game's largest, a cloud save upload, is far below).
MAX_API_BODY = 4 << 20
# Encodings in the order they are preferred.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
    mounts = {}
    apis = {}
    bytes_log = None  # one line per file sent: path, bytes on the wire, encoding (the browser test sums it)

    def sent(self, path, size, encoding):
        if self.bytes_log:
            with open(self.bytes_log, "a") as f:
                f.write(f"{urllib.parse.urlsplit(self.path).path}\t{size}\t{encoding}\n")

    def accepted(self):
        names = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, q = part.strip().partition(";")
            if name and q.strip() not in ("q=0", "q=0.0"):
                names.add(name.strip().lower())
        return names

    def translate_path(self, path):
        clean = urllib.parse.urlsplit(path).path
        for prefix, folder in self.mounts.items():
            if clean.startswith(prefix):
                rest = clean[len(prefix):]
                return super().translate_path("/" + rest).replace(self.directory, folder, 1)
        return super().translate_path(path)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path):
            ok = self.accepted()
            for name, ext in ENCODINGS:
                if name in ok and os.path.isfile(path + ext):
                    return self.send_file(path, path + ext, name)
        f = super().send_head()
        if f is not None and hasattr(f, "fileno"):
            self.sent(path, os.fstat(f.fileno()).st_size, "identity")
        return f

    def send_file(self, path, body_path, encoding):
        f = open(body_path, "rb")
        st = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Last-Modified", self.date_time_string(int(os.stat(path).st_mtime)))
        self.end_headers()
        self.sent(path, st.st_size, encoding)
        return f

    def end_headers(self):
        # A rebuilt page must not mix with a cached wasm of the previous build.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def proxy(self):
        clean = urllib.parse.urlsplit(self.path).path
        for prefix, target in self.apis.items():
            if not clean.startswith(prefix):
                continue
            url = urllib.parse.urlsplit(target)
            try:
                length = int(self.headers.get("Content-Length") or 0)
            except ValueError:
                length = -1
            if length < 0 or length > MAX_API_BODY:
                # A cut body would reach the server as a different request.
                self.send_error(413 if length > 0 else 400, "request body too long or unreadable")
                return True
            body = self.rfile.read(length) if length else None
            headers = {k: v for k, v in self.headers.items()
                       if k.lower() in ("content-type", "authorization", "accept", "if-none-match")}
            # The client's address last, after any proxies' before us (as nginx's $proxy_add_x_forwarded_for);
            # the server believes it only when started with --trust-forwarded-for.
            before = ", ".join(v.strip() for v in self.headers.get_all("X-Forwarded-For", []) if v.strip())
            headers["X-Forwarded-For"] = f"{before}, {self.client_address[0]}" if before else self.client_address[0]
            rest = self.path[len(prefix):]
            conn = http.client.HTTPConnection(url.hostname, url.port or 80, timeout=20)
            try:
                conn.request(self.command, url.path.rstrip("/") + "/" + rest, body=body, headers=headers)
                answer = conn.getresponse()
                data = answer.read()
            except OSError as e:
                self.send_error(502, f"API server: {e}")
                return True
            finally:
                conn.close()
            self.send_response(answer.status)
            for k, v in answer.getheaders():
                if k.lower() in ("content-type", "etag", "cache-control"):
                    self.send_header(k, v)
            self.send_header("Content-Length", str(len(data)))
            super().end_headers()
            self.wfile.write(data)
            return True
        return False

    def do_GET(self):
        if not self.proxy():
            super().do_GET()

    def do_HEAD(self):
        if not self.proxy():
            super().do_HEAD()

    def do_POST(self):
        if not self.proxy():
            self.send_error(405)

    def log_message(self, fmt, *args):
        if "--quiet" not in sys.argv:
            super().log_message(fmt, *args)


def pairs(values, what):
    out = {}
    for v in values or []:
        prefix, sep, target = v.partition("=")
        if not sep or not prefix.startswith("/") or not prefix.endswith("/"):
            sys.exit(f"serve.py: {what} wants /PREFIX/=VALUE, not {v}")
        out[prefix] = target
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--listen", default="127.0.0.1:8080")
    p.add_argument("--mount", action="append", help="/PREFIX/=DIR")
    p.add_argument("--api", action="append", help="/PREFIX/=http://HOST:PORT/PATH")
    p.add_argument("--bytes-log", help="FILE to append each file sent to")
    p.add_argument("--quiet", action="store_true")
    a = p.parse_args()
    root = os.path.abspath(a.root)
    Handler.mounts = {k: os.path.abspath(v) for k, v in pairs(a.mount, "--mount").items()}
    Handler.apis = pairs(a.api, "--api")
    Handler.bytes_log = a.bytes_log
    host, _, port = a.listen.rpartition(":")
    server = http.server.ThreadingHTTPServer((host or "127.0.0.1", int(port)), functools.partial(Handler, directory=root))
    print(f"http://{server.server_address[0]}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
