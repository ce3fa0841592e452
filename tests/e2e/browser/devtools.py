"""A minimal client of the DevTools protocol over its websocket, in the standard library only:
enough to evaluate script in a page and press keys on it."""

import base64
import json
import os
import socket
import struct
import urllib.parse
import urllib.request


class DevTools:
    """One websocket connection to one target (`ws_url` from /json/list)."""

    def __init__(self, ws_url):
        url = urllib.parse.urlparse(ws_url)
        self._sock = socket.create_connection((url.hostname, url.port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self._sock.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                            "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n"
                            % (url.path, url.hostname, url.port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self._sock.recv(1)
            if not chunk:
                raise ConnectionError("the browser closed the DevTools connection")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError("the browser refused the DevTools upgrade: %r" % head[:80])
        self._next = 0
        self.events = []  # the events that arrived so far, oldest first

    def _send(self, payload):
        data = payload.encode()
        mask = os.urandom(4)
        if len(data) < 126:
            header = struct.pack("!BB", 0x81, 0x80 | len(data))
        elif len(data) < 65536:
            header = struct.pack("!BBH", 0x81, 0x80 | 126, len(data))
        else:
            header = struct.pack("!BBQ", 0x81, 0x80 | 127, len(data))
        self._sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self._sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("the browser closed the DevTools connection")
            data += chunk
        return data

    def _receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", self._exact(2))[0]
            elif length == 127:
                length = struct.unpack("!Q", self._exact(8))[0]
            message += self._exact(length)
            if first & 0x80:  # the final fragment
                return json.loads(message)

    def call(self, method, **params):
        """Sends one command and returns its result, skipping the events that come between."""
        self._next += 1
        self._send(json.dumps({"id": self._next, "method": method, "params": params}))
        while True:
            reply = self._receive()
            if "method" in reply:
                self.events.append(reply)
            elif reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]

    def evaluate(self, expression):
        """The value of a script expression in the page."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("the page's script failed: %r" % result["exceptionDetails"])
        return result["result"].get("value")

    def press(self, key, code, key_code, modifiers):
        """A key press with modifiers (Alt 1, Ctrl 2, Meta 4, Shift 8), as a keyboard makes it."""
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code,
                      modifiers=modifiers)

    def close(self):
        self._sock.close()


def page_target(port, url_prefix, kind="page"):
    """The websocket address of the target of `kind` whose URL starts with `url_prefix`, or
    None."""
    with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as reply:
        targets = json.load(reply)
    for target in targets:
        if target.get("type") == kind and target.get("url", "").startswith(url_prefix):
            return target["webSocketDebuggerUrl"]
    return None
