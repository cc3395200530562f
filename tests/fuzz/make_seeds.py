#!/usr/bin/env python3
"""Writes the seed files of the pack, index, mission-head, tokeniser, shot-message and network fuzz targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def pack(entries):
    out = struct.pack("<I", len(entries))
    offset = 4 + 268 * len(entries)
    for name, data in entries:
        out += name.encode().ljust(260, b"\0") + struct.pack("<II", len(data), offset)
        offset += len(data)
    return out + b"".join(d for _, d in entries)


def names(items):
    return b"".join(n.encode().ljust(260, b"\0") for n in items)


MISSION = b'"Caption"\r\n3\r\n"d1"\r\n"d2"\r\n"d3"\r\n"d4"\r\n"d5"\r\n{ 2 0 4 1 90.0 2 0 0 }\r\n'
DMF = b"// model\nMESH { TEXNAME \"Tex\\\\a.dds\" 1.0 2.0 3.0 }\n"
STORY = b"2 \"PicA\" \"PicB\" \"Bgm\" 12.5 0\nPrologue(1) \"Hello\r\nthere\"\nBattleOption { 1 2 (3) }\n"

def frame(kind, payload):
    return struct.pack("<HH", len(payload), kind) + payload


def netstr(text):
    return bytes([len(text) + 1]) + text + b"\0"


def shot_create(x, y, z, direction, value, kind, owner, target, serial):
    """A record of the shot messages target: kind 18 and its 32-byte payload."""
    return bytes([0]) + struct.pack("<hhh2x3ffBBBxH2x", x, y, z, *direction, value, kind, owner, target, serial)


def shot_serial(kind, serial):
    return bytes([kind]) + struct.pack("<H", serial)


SEEDS = {
    "shot_messages_fuzz": {
        "volley.bin": shot_create(0, 40, -600, (0, 0, 1), 0, 0, 1, 0, 3) + shot_create(0, 40, 600, (0, 0, -1), 0, 22, 0, 1, 4),
        "beam.bin": shot_create(-600, 40, 0, (1600, 0, 0), 1.0, 4, 0, 1, 9) + shot_serial(2, 9),
        "held.bin": shot_create(0, 40, 0, (0, 0, -1), 0, 14, 2, 255, 20) + shot_serial(1, 20) + shot_serial(1, 21),
        "blast.bin": shot_create(200, 40, 0, (0, 0, 1), 35.0, 131, 3, 1, 30),
    },
    "upnp_answer_fuzz": {
        "ssdp.txt": b"HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nLOCATION: http://192.168.1.1:5000/rootDesc.xml\r\n\r\n",
        "description.txt": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n"
        + b"<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serv\r\n"
        + b"22\r\niceType><controlURL>/ctl/IP</controlURL>\r\n0\r\n\r\n",
    },
    "line_test_header_fuzz": {
        "lobby.bin": struct.pack("<HHHHH", 100, 1000, 0, 1, 2),
    },
    "net_messages_fuzz": {
        "table.bin": bytes([17]) + bytes([2, 0, 0, 0]) + (b"host".ljust(17, b"\0") + bytes(4) + bytes([2, 0]) + bytes(16)
        + bytes([0, 0, 0, 5]) + bytes(12)) * 4 + bytes(32),
        "chat.bin": bytes([14, 1]) + b"hello".ljust(76, b"\0") + b"ann".ljust(17, b"\0"),
        "shot.bin": bytes([12]) + bytes(24) + bytes([5, 1, 0xFF, 0, 7, 0, 0, 0]),
    },
    "net_stream_fuzz": {
        "hello.bin": frame(32767, netstr(b"host") + netstr(b"QZV")) + frame(1, b"\0" * 94),
        "reply.bin": frame(32766, b"\0" + netstr(b"ann")) + frame(11, b"\0" * 12),
        "members.bin": frame(32767, netstr(b"host") + netstr(b"QZV"))
        + frame(32765, b"\1" + netstr(b"ben") + netstr(b"10.0.0.2") + struct.pack("<I", 7))
        + frame(32763, b""),
        "cut.bin": frame(4, b"\0" * 260)[:100],
    },
    # A side and a state (bit 0 hosting, bit 1 from the host record; the scene state), then
    # frames as the session hands them to the battle mode.
    "net_battle_handler_fuzz": {
        "join.bin": bytes([2, 4]) + frame(3, struct.pack("<HHH", 293, 293, 293)) + frame(2, b"\2")
        + frame(4, bytes([2, 0, 0, 0]) + (b"host".ljust(17, b"\0") + bytes(4) + bytes([2, 0]) + bytes(19)
        + bytes([0, 0, 5]) + bytes(13)) * 4 + bytes(22) + bytes([0, 0, 0, 4, 2, 1, 1, 3, 1, 1, 0])),
        "battle.bin": bytes([2, 8]) + frame(8, struct.pack("<I", 3) + bytes(125))
        + frame(12, bytes([1, 0, 5, 0, 10, 0, 20, 0, 30, 0, 1, 0])) + frame(22, bytes(24) + bytes([6, 1, 0xFF, 3]))
        + frame(25, bytes(25) + bytes([1, 0, 0, 2])) + frame(29, b"\0"),
        "host.bin": bytes([1, 8]) + frame(11, struct.pack("<HhB3xI", 0x30, 900, 1, 5)) + frame(29, b"\1")
        + frame(28, bytes([1, 1]) + b"gg".ljust(41, b"\0")),
        "select.bin": bytes([1, 5]) + frame(7, bytes([1, 0, 2, 1, 3, 1, 3, 2, 0, 0, 0]) + bytes(16)) + frame(5, b"\1")
        + frame(0, b""),
    },
    "pack_directory_fuzz": {
        "empty.gdp": pack([]),
        "three.gdp": pack([("Effect\\Efc_aura_01.dds", b"dds"), ("Data\\Efc_aura.efc", b"efc"), ("Empty", b"")]),
        "duplicate.gdp": pack([("A", b"first"), ("A", b"second")]),
    },
    "token_reader_fuzz": {
        "mission.txt": b"\0" + MISSION,
        "model.txt": b"\1" + DMF,
        "story.txt": b"\0" + STORY,
    },
    "mission_head_fuzz": {
        "head.txt": MISSION,
        "short.txt": b'"Only"\n',
    },
    "index_files_fuzz": {
        "chara.dat": b"\0" + struct.pack("<HBBB", 293, 2, 1, 1) + names(["c.chr", "c.chr"]),
        "stage.dat": b"\1" + struct.pack("<HBB", 293, 1, 1) + names(["s.stg"]),
        "mission.dat": b"\2" + struct.pack("<HB", 289, 2) + names(["m0", "m1"]),
    },
}


def lobby_table():
    """The lobby's position table, read from the client's source so the seeds follow it."""
    import re
    with open(os.path.join(HERE, "..", "..", "lobby", "lobby_frame.cpp")) as f:
        body = f.read().split("kLobbyPositionTable[256] = {")[1].split("};")[0]
    return [int(x, 16) for x in re.findall(r"0x([0-9A-F]{2})", body)]


LOBBY_TABLE = lobby_table()
LOBBY_HEADER_KEY, LOBBY_INITIAL_KEY = 0x5A, 0xA7


def lobby_scramble(data, key):
    return bytes(b ^ LOBBY_TABLE[i % 256] ^ key for i, b in enumerate(data))


def lobby_frame(kind, code, payload, key=LOBBY_INITIAL_KEY):
    return lobby_scramble(struct.pack("<HHI", kind, code, len(payload)), LOBBY_HEADER_KEY) + lobby_scramble(payload, key)


def user(uid, name, rating=0):
    return struct.pack("<I", uid) + name.ljust(25, b"\0") + struct.pack("<iI", rating, 0)


def room(rid, host, members):
    data = struct.pack("<I", rid) + b"room".ljust(25, b"\0") + struct.pack("<IIH", 0, 0, 4) + bytes(256 + 9)
    data += bytes([2, 13, 1, 1, 3]) + bytes(126) + struct.pack("<h", len(members)) + user(host, b"host")
    data += b"".join(user(m, b"m") for m in members) + bytes(37 * (8 - len(members)))
    return data


LOBBY_KINDS = [100, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
               1011, 1012, 1013, 1014, 1015, 1016, 1017, 1020, 1021, 1023, 1024]


def lobby_message(kind, code, payload):
    return bytes([LOBBY_KINDS.index(kind), code]) + lobby_scramble(payload, LOBBY_INITIAL_KEY)


SEEDS["lobby_frame_fuzz"] = {
    "hello_and_users.bin": bytes([5]) + lobby_frame(100, 1, b"K\x21") + lobby_frame(1010, 0, user(3, b"a") + user(4, b"b")),
    "empty_and_chat.bin": bytes([0]) + lobby_frame(1024, 0, b"") + lobby_frame(1020, 0, b"n".ljust(25, b"\0") + b"hi".ljust(256, b"\0")),
}
SEEDS["lobby_messages_fuzz"] = {
    "hello.bin": lobby_message(100, 1, b"K\x21"),
    "users.bin": lobby_message(1010, 0, user(7, b"me", 40) + user(8, b"you")),
    "rooms.bin": lobby_message(1011, 0, room(3, 7, [7])[:37]),
    "record.bin": lobby_message(1004, 1, room(3, 7, [7])),
    "members.bin": lobby_message(1014, 0, room(3, 7, [7, 8])[435:]),
    "details.bin": lobby_message(1015, 1, user(8, b"you") + b"c".ljust(257, b"\0") + struct.pack("<IIIIi", 1, 2, 3, 4, 3) + b"BM\0"),
    "chat.bin": lobby_message(1020, 0, b"n".ljust(25, b"\0") + b"hi".ljust(256, b"\0")),
}

def lobby_client_frame(kind, payload, key=0x21):
    return b"\x02" + lobby_frame(kind, 0, payload, key) + b"\x03"


def room_creation(name, limit, password):
    data = name.ljust(25, b"\0") + struct.pack("<H", limit) + b"come in".ljust(256, b"\0")
    return data + password.ljust(9, b"\0") + bytes([0, 13, 1, 1, 3]) + bytes(126 + 2 + 37 * 9)


# The server's frames target: first byte = chunk length (and sender in its top bit).
SEEDS["lobby_server_frames_fuzz"] = {
    "room_and_chat.bin": bytes([7]) + lobby_client_frame(1002, room_creation(b"arena", 4, b"pw"))
    + lobby_client_frame(1020, b"n".ljust(25, b"\0") + b"hi".ljust(256, b"\0"))
    + lobby_client_frame(1008, struct.pack("<I", 1)) + lobby_client_frame(1016, struct.pack("<I", 0)),
    "join_and_kick.bin": bytes([0x85]) + lobby_client_frame(1006, struct.pack("<I", 1) + b"pw".ljust(9, b"\0"))
    + lobby_client_frame(1005, struct.pack("<I", 1) + bytes(37)) + lobby_client_frame(1014, struct.pack("<I", 1))
    + lobby_client_frame(1007, b"") + lobby_client_frame(1003, b""),
    "change.bin": bytes([63]) + lobby_client_frame(1002, room_creation(b"r", 2, b""))
    + lobby_client_frame(1004, room_creation(b"r", 8, b"new")[25:423]) + lobby_client_frame(1009, struct.pack("<I", 1)),
}
SEEDS["lobby_server_messages_fuzz"] = {
    "login.bin": bytes([0]) + b"alice".ljust(33, b"\0") + b"pw".ljust(17, b"\0") + struct.pack("<HI", 15000, 0x0100007F),
    "create.bin": bytes([1]) + room_creation(b"arena", 4, b"pw"),
    "change.bin": bytes([2]) + room_creation(b"arena", 4, b"pw")[25:423],
    "password.bin": bytes([3]) + struct.pack("<I", 1) + b"pw".ljust(9, b"\0"),
    "chat.bin": bytes([4]) + b"n".ljust(25, b"\0") + b"hi".ljust(256, b"\0"),
    "flag.bin": bytes([5 + 7]) + struct.pack("<I", 1),
}
SEEDS["lobby_room_messages_fuzz"] = {
    # kind index (1008, 1016, 1021, 1022, 1025, 1026, 1027), flags (1 from the host, 2 enter as
    # host, 4 enter as guest, 8 own identifier "id", high nibble the own result), payload
    "game_flag.bin": bytes([0, 1]) + struct.pack("<I", 1),
    "chat.bin": bytes([2, 3]) + b"peer".ljust(25, b"\0") + b"hello".ljust(256, b"\0"),
    "members.bin": bytes([6, 13]) + struct.pack("<h", 2)
    + (b"host".ljust(25, b"\0") + bytes(12) + b"hid".ljust(45, b"\0"))
    + (b"me".ljust(25, b"\0") + bytes(12) + b"id".ljust(45, b"\0"))
    + bytes(82 * 6),
    "result.bin": bytes([1, 0x10]) + struct.pack("<I", 2),
}

for target, files in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
