#!/usr/bin/env python3
"""A local HTTPS server for download tests: https_server.py FOLDER CERT KEY.

Serves the files of FOLDER on 127.0.0.1 at a free port, which it prints as the first line.
Special paths:
  /redirect-http/NAME   302 to the plain-HTTP address of NAME
  /truncated/NAME       announces NAME's full length, sends half of it and hangs up
  /slow/NAME            sends NAME in 64 KiB pieces, 50 ms apart
  /rate/N/NAME          sends NAME at N bytes a second
  /held/NAME            sends half of NAME, then waits for the file FOLDER/../gate: "open" sends
                        the rest, "fail" hangs up (a download failing at a chosen instant)
Every request path is appended to FOLDER/../requests.log.
"""
import http.server
import os
import ssl
import sys
import time

folder, cert, key = sys.argv[1:4]
log_path = os.path.join(os.path.dirname(os.path.abspath(folder)), "requests.log")
gate_path = os.path.join(os.path.dirname(os.path.abspath(folder)), "gate")


def gate():
    try:
        with open(gate_path) as f:
            return f.read().strip()
    except OSError:
        return ""


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log_path, "a") as log:
            log.write(self.path + "\n")
        if self.path.startswith("/redirect-http/"):
            name = self.path[len("/redirect-http/"):]
            self.send_response(302)
            self.send_header("Location", f"http://127.0.0.1:{self.server.server_port}/{name}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        truncated = self.path.startswith("/truncated/")
        held = self.path.startswith("/held/")
        rate = int(self.path.split("/")[2]) if self.path.startswith("/rate/") else 0
        slow = self.path.startswith("/slow/")
        name = os.path.basename(self.path)
        path = os.path.join(folder, os.path.basename(name))
        if not name or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if slow:
            for start in range(0, len(data), 65536):
                self.wfile.write(data[start:start + 65536])
                time.sleep(0.05)
            return
        if rate:
            piece = max(1, rate // 20)
            start = time.monotonic()
            for sent in range(0, len(data), piece):
                self.wfile.write(data[sent:sent + piece])
                time.sleep(max(0.0, start + (sent + piece) / rate - time.monotonic()))
            return
        if held:
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            while gate() not in ("open", "fail"):
                time.sleep(0.05)
            if gate() == "fail":
                self.close_connection = True
                return
            self.wfile.write(data[len(data) // 2:])
            return
        self.wfile.write(data[: len(data) // 2] if truncated else data)
        if truncated:
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_port, flush=True)
server.serve_forever()
