#!/usr/bin/env python3
"""Grows a game folder's engines_user.xml to N players for measuring.

    make_catalogue.py GAME_FOLDER N

Keeps the folder's own players and adds people at this computer and network
opponents (every third one) until the file holds N, each with the rating
sealed as the program seals it, so that none is reset at the start.
"""
import re
import sys

def fnv(text, value):
    h = 2166136261
    for byte in text.encode("utf-8") + (value & 0xFFFFFFFF).to_bytes(4, "little"):
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h - (1 << 32) if h >= 1 << 31 else h

FACE = """    <face name="{face}" description="{fdesc}">
      <animation type="NORMAL" file="{base}.flc" playmode="CYCLIC_RANDOM"/>
      <animation type="WIN" file="{base}win.flc" playmode="CYCLIC"/>
      <animation type="LOSE" file="{base}lose.flc" playmode="CYCLIC"/>
      <animation type="MOUSEOVER" file="{base}over.flc" playmode="CYCLIC"/>
    </face>
  </engine>
"""

def person(i):
    name, desc, rating = "PLAYER %05d" % i, "PLAYER AT THIS COMPUTER", 800 + i % 700
    seal = fnv(name + desc + "0" + "LOCAL", rating)
    return ('  <engine name="%s" description="%s" sort="LOCAL" type="0" rating="%d" hash="%d">\n'
            % (name, desc, rating, seal)
            + FACE.format(face="FEMALE 01", fdesc=desc, base="gfx/local/female01"))

def opponent(i):
    name, desc, rating = "PEER %05d" % i, "OPPONENT ON THE NETWORK", 800 + i % 900
    seal = fnv(name + desc + "1" + "INTERNET", rating)
    return ('  <engine name="%s" description="%s" sort="INTERNET" type="1" rating="%d" hash="%d" '
            'server="false" address="127.0.0.%d" port="%d" remote_name="R%05d" remote_description="FAR" '
            'remote_sort="LOCAL">\n' % (name, desc, rating, seal, 2 + i % 200, 19000 + i % 900, i)
            + FACE.format(face="NETWORK", fdesc=desc, base="gfx/engines/disconnected"))

def main():
    folder, total = sys.argv[1], int(sys.argv[2])
    path = folder + "/engines_user.xml"
    text = open(path, encoding="utf-8").read()
    have = len(re.findall(r"<engine\b", text))
    added = "".join(opponent(i) if i % 3 == 2 else person(i) for i in range(have, total))
    end = text.rindex("</engines>")
    open(path, "w", encoding="utf-8").write(text[:end] + added + text[end:])
    print("%s: %d players" % (path, max(have, total)))

main()
