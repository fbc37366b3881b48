#!/usr/bin/env python3
"""scripts/serve-web.py against a folder of its own: precompressed copies are sent with their
encoding and the original's type when the request accepts them, and never when stale."""
import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SERVER = Path(__file__).resolve().parent.parent.parent / "scripts" / "serve-web.py"
WASM = b"\0asm\1\0\0\0" + bytes(range(256)) * 64


class ServeWebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        site = Path(cls.dir.name)
        (site / "game.wasm").write_bytes(WASM)
        (site / "game.wasm.gz").write_bytes(gzip.compress(WASM, mtime=0))
        (site / "game.wasm.br").write_bytes(b"brotli stand-in")
        (site / "page.js").write_bytes(b"var x = 1;\n")
        (site / "page.js.gz").write_bytes(gzip.compress(b"old", mtime=0))
        # The copy is older than its file: a build changed the file and did not remake it.
        past = time.time() - 60
        os.utime(site / "page.js.gz", (past, past))
        cls.server = subprocess.Popen([sys.executable, str(SERVER), str(site), "0"],
                                      stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.rsplit(":", 1)[1].strip(" /\n"))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()
        cls.dir.cleanup()

    def get(self, path, accept=None, method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        headers = {} if accept is None else {"Accept-Encoding": accept}
        conn.request(method, path, headers=headers)
        response = conn.getresponse()
        body = response.read()
        conn.close()
        return response, body

    def test_the_encoding_follows_what_the_request_accepts(self):
        cases = [
            # (Accept-Encoding, expected encoding)
            (None, None),
            ("identity", None),
            ("gzip", "gzip"),
            ("gzip, deflate, br, zstd", "br"),
            ("br;q=0, gzip", "gzip"),
            ("BR;q=0.5", "br"),
            ("gzip;q=0", None),
            ("*", "br"),
        ]
        for accept, encoding in cases:
            with self.subTest(accept=accept):
                response, body = self.get("/game.wasm?x=1", accept)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Type"), "application/wasm")
                self.assertEqual(response.getheader("Content-Encoding"), encoding)
                self.assertIn("Accept-Encoding", response.getheader("Vary", ""))
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
                if encoding == "gzip":
                    self.assertEqual(gzip.decompress(body), WASM)
                elif encoding is None:
                    self.assertEqual(body, WASM)

    def test_a_stale_copy_is_not_sent(self):
        response, body = self.get("/page.js", "gzip")
        self.assertIsNone(response.getheader("Content-Encoding"))
        self.assertEqual(response.getheader("Content-Type"), "text/javascript")
        self.assertEqual(body, b"var x = 1;\n")

    def test_head_and_missing_files(self):
        response, body = self.get("/game.wasm", "gzip", method="HEAD")
        self.assertEqual(response.getheader("Content-Encoding"), "gzip")
        self.assertEqual(body, b"")
        response, _ = self.get("/missing.wasm", "gzip, br")
        self.assertEqual(response.status, 404)


if __name__ == "__main__":
    unittest.main()
