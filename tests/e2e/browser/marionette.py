"""A minimal client of Firefox's Marionette protocol: length-prefixed JSON over TCP, each
command [0, id, name, parameters] answered by [1, id, error, result]."""

import json
import socket


class Marionette:
    def __init__(self, port):
        self._sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self._buffer = b""
        self._next = 0
        hello = self._receive()
        if hello.get("marionetteProtocol") != 3:
            raise ConnectionError("unexpected Marionette greeting: %r" % hello)

    def _receive(self):
        while b":" not in self._buffer:
            self._fill()
        length, _, rest = self._buffer.partition(b":")
        self._buffer = rest
        while len(self._buffer) < int(length):
            self._fill()
        message, self._buffer = self._buffer[:int(length)], self._buffer[int(length):]
        return json.loads(message)

    def _fill(self):
        chunk = self._sock.recv(65536)
        if not chunk:
            raise ConnectionError("Firefox closed the Marionette connection")
        self._buffer += chunk

    def call(self, name, **parameters):
        """Sends one command and returns its result; an error reply raises."""
        self._next += 1
        data = json.dumps([0, self._next, name, parameters]).encode()
        self._sock.sendall(b"%d:%s" % (len(data), data))
        while True:
            kind, number, error, result = self._receive()
            if kind == 1 and number == self._next:
                if error:
                    raise RuntimeError("%s: %s" % (name, error.get("message", error)))
                return result

    def script(self, source, *args):
        """Runs a function body in the current context and returns its value."""
        return self.call("WebDriver:ExecuteScript", script=source, args=list(args))["value"]

    def context(self, which):
        """Switches between "content" (the page) and "chrome" (the browser's own window)."""
        self.call("Marionette:SetContext", value=which)

    def close(self):
        self._sock.close()
