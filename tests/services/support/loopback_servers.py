#!/usr/bin/python3
"""Servers on 127.0.0.1 for the services tests; each writes its port to --port-file.

  smtp  --mode plain|starttls|ssl [--cert C --key K] --user U (--password P | --password-file F) --out DIR
        aiosmtpd; every message is stored as DIR/msg-N.eml. --password-file keeps the
        password off the command line, which every local user can read.
  dump  FILE.eml   prints the message as JSON (headers, html, text, attachments with SHA-256).
  http  --captcha PNG --captcha-text T --answers DIR [--captcha-delay S] --log FILE
        the registry page: GET /captcha, POST /consulta (cnpj, captcha; cookie of the captcha).
  https --cert C --key K --root DIR [--chunk-delay S]
        files of DIR by GET, with Content-Length, in 16 KiB pieces.
Every server stops by itself after --max-seconds (default 120).
"""
import argparse, asyncio, hashlib, http.server, json, os, ssl, sys, threading, time, urllib.parse


def write_port(path, port):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, path)


def stop_later(seconds):
    t = threading.Timer(seconds, lambda: os._exit(0))
    t.daemon = True
    t.start()


def server_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


def run_smtp(a):
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    class Store:
        n = 0

        async def handle_DATA(self, server, session, envelope):
            Store.n += 1
            path = os.path.join(a.out, "msg-%d.eml" % Store.n)
            with open(path + ".tmp", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            os.replace(path + ".tmp", path)
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == a.user.encode() \
            and auth_data.password == a.password.encode()
        return AuthResult(success=ok, handled=False)

    ctx = server_context(a.cert, a.key) if a.mode != "plain" else None
    kw = dict(authenticator=authenticator, auth_required=True, auth_require_tls=(a.mode == "starttls"),
              hostname="localhost")
    if a.mode == "starttls":
        kw.update(tls_context=ctx, require_starttls=True)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    factory = lambda: SMTP(Store(), **kw)
    srv = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0,
                                                     ssl=ctx if a.mode == "ssl" else None))
    write_port(a.port_file, srv.sockets[0].getsockname()[1])
    loop.run_forever()


def dump(path):
    import email
    from email import policy
    with open(path, "rb") as f:
        m = email.message_from_binary_file(f, policy=policy.default)
    out = {"subject": str(m["subject"]), "from": str(m["from"]), "to": str(m["to"]), "html": "", "text": "",
           "attachments": []}
    for part in m.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment" or part.get_filename():
            data = part.get_payload(decode=True)
            out["attachments"].append({"name": part.get_filename(), "size": len(data),
                                       "sha256": hashlib.sha256(data).hexdigest()})
        elif part.get_content_type() == "text/html":
            out["html"] = part.get_content()
        elif part.get_content_type() == "text/plain":
            out["text"] = part.get_content()
    print(json.dumps(out, ensure_ascii=False))


def run_http(a):
    with open(a.captcha, "rb") as f:
        png = f.read()
    lock = threading.Lock()

    def log(line):
        with lock, open(a.log, "a") as f:
            f.write(line + "\n")

    class H(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send(self, code, body, ctype, extra=()):
            self.send_response(code)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            for k, v in extra:
                self.send_header(k, v)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if self.path != "/captcha":
                return self.send(404, b"", "text/plain")
            log("captcha")
            time.sleep(a.captcha_delay)
            self.send(200, png, "image/png", [("Set-Cookie", "sessao=s123; Path=/")])

        def do_POST(self):
            n = int(self.headers.get("Content-Length", "0"))
            form = urllib.parse.parse_qs(self.rfile.read(n).decode())
            cnpj = form.get("cnpj", [""])[0]
            captcha = form.get("captcha", [""])[0]
            cookie = self.headers.get("Cookie", "")
            log("consulta cnpj=%s captcha=%s cookie=%s" % (cnpj, captcha, cookie))
            digits = "".join(c for c in cnpj if c.isdigit())
            page = os.path.join(a.answers, digits + ".html")
            if captcha != a.captcha_text or "sessao=s123" not in cookie or not os.path.exists(page):
                body = "<html><body>Erro na Consulta</body></html>".encode()
            else:
                with open(page, "rb") as f:
                    body = f.read()
            self.send(200, body, "text/html; charset=utf-8")

    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
    write_port(a.port_file, srv.server_address[1])
    srv.serve_forever()


def run_https(a):
    class H(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            name = os.path.basename(urllib.parse.urlparse(self.path).path)
            path = os.path.join(a.root, name)
            if not name or not os.path.isfile(path):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(path, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                for i in range(0, len(data), 16384):
                    self.wfile.write(data[i:i + 16384])
                    self.wfile.flush()
                    time.sleep(a.chunk_delay)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
    srv.socket = server_context(a.cert, a.key).wrap_socket(srv.socket, server_side=True)
    write_port(a.port_file, srv.server_address[1])
    srv.serve_forever()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kind")
    p.add_argument("file", nargs="?")
    p.add_argument("--port-file")
    p.add_argument("--mode", default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--password-file")
    p.add_argument("--out")
    p.add_argument("--captcha")
    p.add_argument("--captcha-text", default="")
    p.add_argument("--captcha-delay", type=float, default=0)
    p.add_argument("--answers")
    p.add_argument("--log")
    p.add_argument("--root")
    p.add_argument("--chunk-delay", type=float, default=0)
    p.add_argument("--max-seconds", type=float, default=120)
    a = p.parse_args()
    if a.password_file:
        with open(a.password_file, encoding="utf-8") as f:
            a.password = f.read().rstrip("\r\n")
    if a.kind == "dump":
        return dump(a.file)
    stop_later(a.max_seconds)
    {"smtp": run_smtp, "http": run_http, "https": run_https}[a.kind](a)


if __name__ == "__main__":
    main()
