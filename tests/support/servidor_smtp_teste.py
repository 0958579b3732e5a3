#!/usr/bin/env python3
"""SMTP server for the e-mail tests, on 127.0.0.1 and a free port it prints once listening.
It stops on SIGTERM, or by itself when its standard input closes (the test process ended).

Every message accepted is written to the folder as NNN.eml (the bytes received) and NNN.json
(envelope and the MIME parts as Python's email package reads them). Options let it refuse a
recipient, require a login, and speak TLS from the first byte or offer STARTTLS.
"""
import argparse
import asyncio
import base64
import json
import os
import ssl
import sys
from email import policy
from email.parser import BytesParser

from aiosmtpd.smtp import SMTP, AuthResult


def texto(valor):
    """A header as text: raw UTF-8 bytes (SMTPUTF8 messages) arrive as escaped surrogates."""
    s = str(valor)
    try:
        s.encode("utf-8")
        return s
    except UnicodeEncodeError:
        return s.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def parts_of(msg):
    out = []
    for part in msg.walk():
        payload = b"" if part.is_multipart() else (part.get_payload(decode=True) or b"")
        out.append({
            "content_type": part.get_content_type(),
            "params": {k: str(v) for k, v in part.get_params(header="content-type")[1:]} if part.get_params() else {},
            "content_id": part.get("Content-ID"),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "raw_headers": {k: texto(v) for k, v in part.raw_items()},
            "raw_content_type": str(part.get("Content-Type", "")),
            "raw_disposition": str(part.get("Content-Disposition", "")),
            "payload_base64": base64.b64encode(payload).decode("ascii"),
            "text": payload.decode(part.get_content_charset() or "utf-8", "replace")
            if part.get_content_maintype() == "text" else None,
        })
    return out


class Handler:
    def __init__(self, folder, refuse, delay, stall_after_data):
        self.folder = folder
        self.refuse = {r.lower() for r in refuse}
        self.delay = delay
        self.stall_after_data = stall_after_data
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.delay:
            # A slow server: each recipient is answered late, before any message text has come.
            await asyncio.sleep(self.delay)
        if address.lower() in self.refuse:
            return "550 5.1.1 Destinatario recusado pelo servidor de teste"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%03d" % self.count)
        data = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(data)
        msg = BytesParser(policy=policy.default).parsebytes(data)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.login.decode() if session.authenticated and session.auth_data else None,
            "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None,
            "headers": {k: texto(v) for k, v in msg.items()},
            "header_lines": [line for line in data.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace").split("\r\n")],
            "parts": parts_of(msg),
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False, indent=1)
        os.replace(base + ".json.tmp", base + ".json")
        if self.stall_after_data:
            # The message is kept; its answer comes late, or never if the client leaves first.
            await asyncio.sleep(self.stall_after_data)
        return "250 Mensagem aceita"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--folder", required=True)
    ap.add_argument("--refuse", action="append", default=[])
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--mode", choices=["plain", "implicit", "starttls"], default="plain")
    ap.add_argument("--delay", type=float, default=0, help="seconds before answering each recipient")
    ap.add_argument("--stall-after-data", type=float, default=0,
                    help="seconds between storing a message and answering its final '.'")
    ap.add_argument("--smtputf8", action="store_true", help="offer SMTPUTF8")
    ap.add_argument("--port", type=int, default=0, help="port to listen on (0: a free one)")
    a = ap.parse_args()

    handler = Handler(a.folder, a.refuse, a.delay, a.stall_after_data)
    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == a.user and auth_data.password.decode() == a.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    def factory():
        kwargs = dict(hostname="teste.local", ident="Servidor SMTP de teste", enable_SMTPUTF8=a.smtputf8)
        if a.user:
            kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
        if a.mode == "starttls":
            kwargs.update(tls_context=context, require_starttls=True)
        return SMTP(handler, **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=a.port, ssl=context if a.mode == "implicit" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    # The test holds our stdin open; when its process ends, even by a crash, so do we.
    def stdin_closed():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()
    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
