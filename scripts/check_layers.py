#!/usr/bin/env python3
"""Checks that every include of the game's layers points down.

Usage: check_layers.py SOURCE_DIR RULES_FILE

RULES_FILE holds one line a layer, as the build writes it: the layer's folders, a colon, the
folders of the layers below it that it may include. A layer's file may include its own layer's
folders and the allowed ones; never another layer's, nor tests/, tools/, bench/ or config_tool/.
Above platform/ no file includes a third-party library's header. Prints every fault; exits 1
when there is any.
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp')
NEVER_INCLUDED = {'tests', 'tools', 'bench', 'config_tool'}
# Headers of the libraries that only the platform layer wraps (SDL, OpenGL, FreeType,
# fontconfig, FFmpeg, the codecs, zlib, iconv, sockets).
LIBRARY_HEADER = re.compile(
    r'^(SDL[^/]*|SDL2/.*|epoxy/.*|GL/.*|ft2build\.h|freetype/.*|fontconfig/.*|vorbis/.*|ogg/.*|'
    r'zlib\.h|png\.h|jpeglib\.h|libav[a-z]*/.*|libsw[a-z]*/.*|iconv\.h|sys/socket\.h|'
    r'netinet/.*|arpa/.*|netdb\.h|ifaddrs\.h)$')
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
ANGLED = re.compile(r'^\s*#\s*include\s*<([^>]+)>')


def read_rules(path):
    layers = []
    for line in open(path, encoding='utf-8'):
        if ':' not in line:
            continue
        own, allowed = line.split(':', 1)
        layers.append((own.split(), set(allowed.split())))
    return layers


def faults_in(path, rel, own, allowed, layer_folders, is_platform):
    found = []
    with open(path, encoding='utf-8', errors='replace') as f:
        for n, line in enumerate(f, 1):
            m = QUOTED.match(line)
            if m:
                top = m.group(1)
                if top in own or top in allowed:
                    continue
                if top in layer_folders or top in NEVER_INCLUDED:
                    found.append(f'{rel}:{n} includes {top}/, which is not below {own[0]}/')
                continue
            m = ANGLED.match(line)
            if m and not is_platform and LIBRARY_HEADER.match(m.group(1)):
                found.append(f'{rel}:{n} includes the library header <{m.group(1)}>; only platform/ may')
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    root, rules_path = sys.argv[1], sys.argv[2]
    layers = read_rules(rules_path)
    layer_folders = {d for own, _ in layers for d in own}
    faults = []
    for own, allowed in layers:
        for folder in own:
            for dirpath, _, files in os.walk(os.path.join(root, folder)):
                for name in sorted(files):
                    if not name.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.join(dirpath, name)
                    rel = os.path.relpath(path, root)
                    faults += faults_in(path, rel, own, allowed, layer_folders, 'platform' in own)
    for fault in faults:
        print(fault)
    print(f'{len(faults)} includes break the layers' if faults else 'every include points down the layers')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
