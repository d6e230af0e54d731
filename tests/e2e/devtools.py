"""Reads where page elements are on screen through the engine's DevTools port.

On X the driver only reads positions here; every action goes through the X server as real input.
A headless Wayland compositor takes no input from outside, so there the clicks and typing come
in through the engine's own input events (click, insert_text).
"""
import base64
import json
import os
import socket
import struct
import urllib.request


class DevTools:
    def __init__(self, port):
        self._port = port

    def _page_socket(self, url_prefix):
        with urllib.request.urlopen(f"http://127.0.0.1:{self._port}/json", timeout=5) as answer:
            targets = json.load(answer)
        pages = [t for t in targets if t.get("type") == "page" and t["url"].startswith(url_prefix)]
        if not pages:
            return None
        address = pages[0]["webSocketDebuggerUrl"]
        path = address.split(str(self._port), 1)[1]
        return _WebSocket("127.0.0.1", self._port, path)

    def _call(self, url_prefix, commands):
        """Sends the (method, params) commands in order on one connection; the last result."""
        sock = self._page_socket(url_prefix)
        if sock is None:
            return None
        try:
            result = None
            for number, (method, params) in enumerate(commands, 1):
                sock.send(json.dumps({"id": number, "method": method, "params": params}))
                while True:
                    message = json.loads(sock.receive())
                    if message.get("id") == number:
                        result = message.get("result", {})
                        break
            return result
        finally:
            sock.close()

    def evaluate(self, url_prefix, expression, await_promise=False):
        """The JSON value of `expression` in the page whose URL starts with url_prefix; with
        await_promise, the value its promise settles to."""
        result = self._call(url_prefix, [("Runtime.evaluate",
                                          {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise})])
        return None if result is None else result.get("result", {}).get("value")

    def click(self, url_prefix, x, y):
        """A left click at the viewport point; False when the page is not there."""
        event = {"x": x, "y": y, "button": "left", "clickCount": 1}
        return self._call(url_prefix, [
            ("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y}),
            ("Input.dispatchMouseEvent", dict(event, type="mousePressed")),
            ("Input.dispatchMouseEvent", dict(event, type="mouseReleased"))]) is not None

    def insert_text(self, url_prefix, text):
        return self._call(url_prefix, [("Input.insertText", {"text": text})]) is not None

    def rect(self, url_prefix, selector):
        """The element's viewport rectangle {x, y, width, height}, or None."""
        expression = (
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " const r = e.getBoundingClientRect();"
            " return {x: r.x, y: r.y, width: r.width, height: r.height,"
            " inner: window.innerHeight}; })()" % json.dumps(selector))
        return self.evaluate(url_prefix, expression)


class _WebSocket:
    def __init__(self, host, port, path):
        self._sock = socket.create_connection((host, port), timeout=10)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n")
        self._sock.sendall(request.encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self._sock.recv(1)
            if not chunk:
                raise ConnectionError("DevTools closed the connection during the handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError(head.decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self._sock.sendall(header + mask + masked)

    def _exact(self, count):
        data = b""
        while len(data) < count:
            chunk = self._sock.recv(count - len(data))
            if not chunk:
                raise ConnectionError("DevTools closed the connection")
            data += chunk
        return data

    def receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._exact(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._exact(8))[0]
            if second & 0x80:
                self._exact(4)
            message += self._exact(length)
            if first & 0x80:
                return message.decode()

    def close(self):
        self._sock.close()
