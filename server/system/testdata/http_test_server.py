# A small HTTP server for the HTTP method tests: two plain servers and one
# with a self-signed certificate on 127.0.0.1, their ports written to
# <folder>/ports once they listen.
import gzip
import http.server
import os
import ssl
import subprocess
import sys
import threading

folder = sys.argv[1]
counts = {}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer(self, body):
        with lock:
            counts[self.path] = counts.get(self.path, 0) + 1
            n = counts[self.path]
        path = self.path
        if path == "/echo":
            text = "|".join([self.command, self.headers.get("X-Teste", ""), self.headers.get("Content-Type", ""),
                             self.headers.get("Accept-Encoding", ""), body.decode("latin-1")])
            data = text.encode("latin-1")
            if "gzip" in self.headers.get("Accept-Encoding", ""):
                self.reply(200, gzip.compress(data), [("Content-Encoding", "gzip")])
            else:
                self.reply(200, data)
        elif path == "/credentials":
            names = ["Authorization", "Cookie", "Proxy-Authorization", "X-Teste"]
            self.reply(200, "|".join(self.headers.get(n, "") for n in names).encode("latin-1"))
        elif path.startswith("/to/"):  # /to/PORT: found at /credentials of that port
            self.reply(302, b"", [("Location", "http://127.0.0.1:%s/credentials" % path[len("/to/"):])])
        elif path == "/404":
            self.reply(404, b"sem pagina")
        elif path == "/moved":
            self.reply(302, b"", [("Location", "/echo")])
        elif path == "/loop":
            self.reply(302, b"de novo %d" % n, [("Location", "/loop")])
        elif path == "/busy":
            self.reply(302, b"", []) if n < 3 else self.reply(200, b"pronto")
        elif path == "/ftp":
            self.reply(302, b"", [("Location", "ftp://127.0.0.1/x")])
        elif path == "/big":
            self.reply(200, b"x" * 2000)
        elif path.startswith("/count"):
            self.reply(200, str(counts.get(path[len("/count"):], 0)).encode())
        else:
            self.reply(500, b"?")

    def do_GET(self):
        self.answer(b"")

    def do_POST(self):
        self.answer(self.rfile.read(int(self.headers.get("Content-Length", "0"))))


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


plain = [http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler) for _ in range(2)]
key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-days", "1",
                "-keyout", key, "-out", cert], check=True, capture_output=True)
secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
secure.socket = context.wrap_socket(secure.socket, server_side=True)
ports = [serve(s) for s in plain] + [serve(secure)]
with open(os.path.join(folder, "ports.tmp"), "w") as f:
    f.write(" ".join(map(str, ports)))
os.rename(os.path.join(folder, "ports.tmp"), os.path.join(folder, "ports"))
sys.stdin.read()  # ends when the test closes the pipe
