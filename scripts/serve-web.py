#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 only (the browser build's page), with the types browsers want.

A file with a precompressed copy beside it (NAME.br, NAME.gz, as the build writes them) is sent
as that copy with its Content-Encoding when the browser accepts the encoding, brotli first. A
copy older than its file is stale and not used.
"""
import functools
import http.server
import os
import sys

# Preferred first.
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]


def accepted(header):
    """The encodings an Accept-Encoding header allows (a q of 0 refuses one)."""
    allowed = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        name = name.strip().lower()
        quality = 1.0
        for param in params.split(';'):
            key, _, value = param.strip().partition('=')
            if key.strip().lower() == 'q':
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            allowed.add(name)
    if '*' in allowed:
        allowed.update(name for name, _ in ENCODINGS)
    return allowed


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.data': 'application/octet-stream', '.html': 'text/html'}

    def precompressed(self, path):
        """(encoding, copy's path) for the file at `path`, or None to send it as it is."""
        if not os.path.isfile(path):
            return None
        allowed = accepted(self.headers.get('Accept-Encoding'))
        for encoding, suffix in ENCODINGS:
            copy = path + suffix
            if encoding in allowed and os.path.isfile(copy) and \
                    os.stat(copy).st_mtime >= os.stat(path).st_mtime:
                return encoding, copy
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        found = self.precompressed(path)
        if found is None:
            return super().send_head()
        encoding, copy = found
        try:
            f = open(copy, 'rb')
        except OSError:
            return super().send_head()
        try:
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', encoding)
            self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        # What is sent depends on Accept-Encoding: caches keep one copy per encoding.
        self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: serve-web.py FOLDER PORT (0: any free port)')
    folder, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', port), functools.partial(Handler, directory=folder))
    print(f'Floss Run in the browser: http://127.0.0.1:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
