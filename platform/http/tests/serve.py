#!/usr/bin/env python3
"""Test server on loopback: python's http.server over a folder, optionally
behind TLS, plus a few answers a file server does not give.

  serve.py FOLDER [CERT KEY]

Prints the port it listens on, then serves until killed.
  /status/NNN  answers NNN with a short body
  /short/N     announces N bytes and sends fewer, then closes
Everything else is a file of FOLDER.
"""
import http.server
import ssl
import sys
from functools import partial


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) == 3 and parts[1] == "status":
            body = b"not the file\n"
            self.send_response(int(parts[2]))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if len(parts) == 3 and parts[1] == "short":
            self.send_response(200)
            self.send_header("Content-Length", parts[2])
            self.end_headers()
            self.wfile.write(b"x" * (int(parts[2]) // 2))
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()


def main():
    folder = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=folder))
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
