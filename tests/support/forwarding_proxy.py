#!/usr/bin/env python3
"""A small forwarding HTTP proxy for the tests: plain requests with an absolute URL are sent on
to the server they name, CONNECT opens a tunnel. Optionally asks for a Basic login (407).

Names given with --map host=address:port are reached at that address, so a test can use a
name that nothing else resolves: only through this proxy is that server reachable.

Prints "listening <port>" first, then one JSON line per request it saw:
{"method", "target", "login": "none" | "right" | "wrong", "answer": 407 | "forwarded" | "failed"}
The login's text is never printed.
"""

import argparse
import base64
import json
import select
import socket
import sys
import threading

HEAD_LIMIT = 64 * 1024
print_lock = threading.Lock()


def report(**fields):
    with print_lock:
        sys.stdout.write(json.dumps(fields) + "\n")
        sys.stdout.flush()


def read_head(connection, buffered):
    """Reads up to the blank line; answers (head, rest) or None when the peer went first."""
    data = buffered
    while b"\r\n\r\n" not in data:
        if len(data) > HEAD_LIMIT:
            return None
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), rest


def parse_head(head):
    lines = head.split("\r\n")
    method, target, version = lines[0].split(" ", 2)
    headers = []
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.append((name.strip(), value.strip()))
    return method, target, version, headers


def header(headers, name):
    for key, value in headers:
        if key.lower() == name:
            return value
    return None


def read_body(connection, headers, rest):
    """The request's body by its Content-Length (the tests' clients send no chunked bodies)."""
    length = int(header(headers, "content-length") or 0)
    body = rest
    while len(body) < length:
        chunk = connection.recv(65536)
        if not chunk:
            break
        body += chunk
    return body[:length], body[length:]


class Proxy:
    def __init__(self, login, mapping):
        self.expected = None
        if login:
            self.expected = "Basic " + base64.b64encode(login.encode()).decode()
        self.mapping = mapping

    def address_of(self, host, port):
        return self.mapping.get(f"{host.lower()}:{port}") or self.mapping.get(host.lower()) or (
            host, port)

    def login_state(self, headers):
        given = header(headers, "proxy-authorization")
        if given is None:
            return "none"
        return "right" if given == self.expected else "wrong"

    def serve(self, connection):
        buffered = b""
        try:
            while True:
                read = read_head(connection, buffered)
                if read is None:
                    return
                head, rest = read
                method, target, version, headers = parse_head(head)
                login = self.login_state(headers)
                if method.upper() != "CONNECT":
                    body, buffered = read_body(connection, headers, rest)
                else:
                    body, buffered = b"", rest
                if self.expected and login != "right":
                    report(method=method, target=target, login=login, answer=407)
                    connection.sendall(
                        b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                        b"Proxy-Authenticate: Basic realm=\"mivo-test-proxy\"\r\n"
                        b"Content-Type: text/plain\r\nContent-Length: 14\r\n\r\n"
                        b"login required")
                    continue
                if method.upper() == "CONNECT":
                    self.tunnel(connection, target, login, buffered)
                else:
                    self.forward(connection, method, target, version, headers, body, login)
                return
        except (OSError, ValueError):
            return
        finally:
            connection.close()

    def tunnel(self, connection, target, login, early):
        host, _, port = target.rpartition(":")
        try:
            upstream = socket.create_connection(self.address_of(host, int(port)), timeout=10)
        except OSError:
            report(method="CONNECT", target=target, login=login, answer="failed")
            connection.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        report(method="CONNECT", target=target, login=login, answer="forwarded")
        connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        if early:
            upstream.sendall(early)
        pipe(connection, upstream)

    def forward(self, connection, method, target, version, headers, body, login):
        scheme, _, rest = target.partition("://")
        authority, slash, path = rest.partition("/")
        host, _, port = authority.partition(":")
        if scheme.lower() != "http":
            connection.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            return
        try:
            upstream = socket.create_connection(self.address_of(host, int(port or 80)),
                                                timeout=10)
        except OSError:
            report(method=method, target=target, login=login, answer="failed")
            connection.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        report(method=method, target=target, login=login, answer="forwarded")
        skipped = {"proxy-authorization", "proxy-connection", "connection", "keep-alive"}
        lines = [f"{method} {slash}{path} {version}"]
        lines += [f"{name}: {value}" for name, value in headers if name.lower() not in skipped]
        lines.append("Connection: close")
        upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body)
        # The answer goes back as it comes, up to the server's close; so does this connection.
        while True:
            chunk = upstream.recv(65536)
            if not chunk:
                break
            connection.sendall(chunk)
        upstream.close()


def pipe(a, b):
    sockets = [a, b]
    try:
        while True:
            readable, _, _ = select.select(sockets, [], [], 30)
            if not readable:
                return
            for source in readable:
                data = source.recv(65536)
                if not data:
                    return
                (b if source is a else a).sendall(data)
    except OSError:
        return
    finally:
        b.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", default="127.0.0.1")
    parser.add_argument("--login", help="user:password the proxy asks for")
    parser.add_argument("--map", action="append", default=[],
                        help="host[:port]=address:port, reached instead of the name")
    arguments = parser.parse_args()
    mapping = {}
    for entry in arguments.map:
        name, _, address = entry.partition("=")
        host, _, port = address.rpartition(":")
        mapping[name.lower()] = (host, int(port))
    proxy = Proxy(arguments.login, mapping)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((arguments.listen, 0))
    listener.listen(64)
    with print_lock:
        sys.stdout.write(f"listening {listener.getsockname()[1]}\n")
        sys.stdout.flush()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=proxy.serve, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    main()
