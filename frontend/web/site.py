#!/usr/bin/env python3
"""site.py - the last two steps of the browser edition's folder.

    site.py bundle VOX1_JS VOX1_WASM
        puts the module's bytes (the picture is their last 65,078) into
        vox1.js and removes vox1.wasm: the page then needs no fetch, so the
        folder also runs opened from disk (file://).
    site.py worker TEMPLATE OUTPUT FILE...
        writes the service worker from TEMPLATE with the list of the folder's
        files and a version made from their contents, so a new build replaces
        the cached copy of the old one.
"""
import base64
import hashlib
import json
import os
import sys


def write(path, text):
    staged = path + '.part'
    with open(staged, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(staged, path)


def bundle(js_path, wasm_path):
    with open(js_path, encoding='utf-8') as f:
        glue = f.read()
    with open(wasm_path, 'rb') as f:
        module = f.read()
    encoded = base64.b64encode(module).decode('ascii')
    write(js_path,
          '// vox1.js - the vox1 program as WebAssembly, its bytes (the picture last) and its runtime.\n'
          'self.VoxModuleBase64 = "' + encoded + '";\n'
          '(function () {\n'
          '  var text = atob(self.VoxModuleBase64), bytes = new Uint8Array(text.length);\n'
          '  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n'
          '  (self.Module = self.Module || {}).wasmBinary = bytes;\n'
          '})();\n'
          + glue +
          '\n// The whole file ran: the page checks this to tell a damaged copy.\n'
          'self.VoxModule = Module;\n')
    os.remove(wasm_path)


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


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'bundle':
        bundle(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 4 and sys.argv[1] == 'worker':
        worker(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit(__doc__)
