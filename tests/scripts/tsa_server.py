#!/usr/bin/env python3
"""A time-stamp server (RFC 3161 over HTTP) for the signing test: answers each
request with `openssl ts -reply`, signed by the certificate and key in FOLDER
(tsa.pem, tsa.key, tsa.cnf). Prints the port it listens on, on 127.0.0.1.

    tsa_server.py FOLDER
"""
import http.server
import os
import subprocess
import sys

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(folder, "query.tsq")
        reply = os.path.join(folder, "reply.tsr")
        with open(query, "wb") as f:
            f.write(self.rfile.read(int(self.headers["Content-Length"])))
        made = subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(folder, "tsa.cnf"),
                               "-queryfile", query, "-signer", os.path.join(folder, "tsa.pem"),
                               "-inkey", os.path.join(folder, "tsa.key"), "-out", reply],
                              stdout=subprocess.DEVNULL, stderr=sys.stderr, check=False)
        data = b""
        if made.returncode == 0:
            with open(reply, "rb") as f:
                data = f.read()
        self.send_response(200 if data else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
