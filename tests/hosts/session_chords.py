#!/usr/bin/env python3
"""Prints the chord names of the session the standalone wrapper keeps in a
settings file ("filterState": the processor's state as a binary value tree,
in JUCE's own base-64 form), one line, space separated; nothing when there
is none.
Usage: session_chords.py <Sorvane.settings>"""
import sys
import xml.etree.ElementTree as ET


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def byte(self):
        b = self.data[self.pos]
        self.pos += 1
        return b

    def string(self):
        end = self.data.index(0, self.pos)
        text = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return text

    def compressed_int(self):
        # A byte giving the count of little-endian bytes (top bit: negative), then the bytes.
        head = self.byte()
        value = int.from_bytes(self.data[self.pos:self.pos + (head & 0x7f)], "little")
        self.pos += head & 0x7f
        return -value if head & 0x80 else value

    def var(self):
        size = self.compressed_int()
        raw = self.data[self.pos:self.pos + size]
        self.pos += size
        # Marker 5 is a string, stored with its terminating zero.
        return raw[1:-1].decode("utf-8") if size > 0 and raw[0] == 5 else None

    def tree(self):
        node = {"type": self.string(), "props": {}, "children": []}
        for _ in range(self.compressed_int()):
            name = self.string()
            node["props"][name] = self.var()
        for _ in range(self.compressed_int()):
            node["children"].append(self.tree())
        return node


def decode_memory_block(text):
    # JUCE writes "<size>." and then six bits a character, least significant first.
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    bits = 0
    for i, c in enumerate(chars):
        bits |= table.index(c) << (6 * i)
    return bits.to_bytes(size + 8, "little")[:size]


def find(node, type_name):
    if node["type"] == type_name:
        return node
    for child in node["children"]:
        found = find(child, type_name)
        if found is not None:
            return found
    return None


def main():
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except (OSError, ET.ParseError):
        return
    for value in root.iter("VALUE"):
        if value.get("name") == "filterState":
            state = Reader(decode_memory_block(value.get("val"))).tree()
            progression = find(state, "Progression")
            if progression is not None:
                print(" ".join(c["props"].get("display") or "-" for c in progression["children"]))


main()
