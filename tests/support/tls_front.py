#!/usr/bin/env python3
"""Serves HTTPS in front of a plain HTTP server, as a CRM's own TLS end would: every
connection is decrypted with the given certificate and passed on to --to address:port.

Prints "listening <port>" once it accepts connections.
"""

import argparse
import select
import socket
import ssl
import sys
import threading


def pipe(a, b):
    try:
        while True:
            readable, _, _ = select.select([a, b], [], [], 60)
            if not readable:
                return
            for source in readable:
                data = source.recv(65536)
                if not data:
                    return
                (b if source is a else a).sendall(data)
    except (OSError, ssl.SSLError):
        return
    finally:
        a.close()
        b.close()


def serve(context, connection, upstream_address):
    try:
        secured = context.wrap_socket(connection, server_side=True)
    except (OSError, ssl.SSLError):
        connection.close()
        return
    try:
        upstream = socket.create_connection(upstream_address, timeout=10)
    except OSError:
        secured.close()
        return
    pipe(secured, upstream)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--to", required=True, help="address:port of the plain server")
    arguments = parser.parse_args()
    host, _, port = arguments.to.rpartition(":")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    # HTTP/1.1 only: the plain server behind speaks nothing else.
    context.set_alpn_protocols(["http/1.1"])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    sys.stdout.write(f"listening {listener.getsockname()[1]}\n")
    sys.stdout.flush()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(context, connection, (host, int(port))),
                         daemon=True).start()


if __name__ == "__main__":
    main()
