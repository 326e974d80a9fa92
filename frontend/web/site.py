#!/usr/bin/env python3
"""site.py - the last steps of the browser edition's folder.

    site.py bundle VOX1_JS VOX1_WASM INLINE_JS
        ends vox1.js with the mark the page checks to tell a damaged copy,
        and writes INLINE_JS: the module's bytes (the picture is their last
        65,078) compressed, for a folder opened from disk (file://), where
        the page cannot fetch vox1.wasm. Served over http, the page streams
        vox1.wasm and never loads INLINE_JS.
    site.py worker TEMPLATE OUTPUT FILE...
        writes the service worker from TEMPLATE with the list of the folder's
        files and a version made from their contents, so a new build replaces
        the cached copy of the old one.
    site.py compress FILE...
        writes FILE.gz and FILE.br beside each file, for servers that send
        precompressed copies (brotli from Debian's brotli package).
"""
import base64
import gzip
import hashlib
import json
import os
import subprocess
import sys


def write(path, data):
    staged = path + '.part'
    with open(staged, 'wb') as f:
        f.write(data.encode('utf-8') if isinstance(data, str) else data)
    os.replace(staged, path)


def bundle(js_path, wasm_path, inline_path):
    with open(js_path, encoding='utf-8') as f:
        glue = f.read()
    with open(wasm_path, 'rb') as f:
        module = f.read()
    write(js_path,
          '// vox1.js - the vox1 program\'s runtime; its WebAssembly is vox1.wasm.\n'
          + glue +
          '\n// The whole file ran: the page checks this to tell a damaged copy.\n'
          'self.VoxModule = Module;\n')
    packed = base64.b64encode(gzip.compress(module, 9, mtime=0)).decode('ascii')
    write(inline_path,
          '// vox1.inline.js - vox1.wasm (the picture last), gzip-compressed, for a folder opened from disk.\n'
          'self.VoxModuleGzip = "' + packed + '";\n')


def worker(template, output, files):
    digest = hashlib.sha256()
    names = []
    for path in sorted(files):
        name = os.path.basename(path)
        names.append(name)
        digest.update(name.encode() + b'\0')
        with open(path, 'rb') as f:
            digest.update(f.read())
    with open(template, encoding='utf-8') as f:
        text = f.read()
    text = text.replace('@VERSION@', digest.hexdigest()[:16]).replace('@FILES@', json.dumps(names))
    write(output, text)


def compress(files):
    for path in files:
        with open(path, 'rb') as f:
            data = f.read()
        write(path + '.gz', gzip.compress(data, 9, mtime=0))
        # Through a pipe, so the copy gets the mode every other file does
        # (brotli's own output file is readable by its owner only, which a
        # web server running as another user cannot send).
        write(path + '.br', subprocess.run(['brotli', '--best', '--stdout', path], check=True, stdout=subprocess.PIPE).stdout)


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == 'bundle':
        bundle(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) >= 4 and sys.argv[1] == 'worker':
        worker(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) >= 3 and sys.argv[1] == 'compress':
        compress(sys.argv[2:])
    else:
        sys.exit(__doc__)
