"""Reading a Jibpark data folder from the outside, for the reliability scripts.

Decrypts store values with the game's built-in keys (taken from data/Prefstash.cpp, so
they stay the game's own) through the openssl command, and checks that the store and
the park files form a consistent set.
"""
import hashlib
import json
import os
import re
import sqlite3
import subprocess
from datetime import datetime

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENC_KEYS = ["STAMINA", "START_RECOVER", "PHASE_RENTAL", "SUGGEST_RENTAL", "LAST_RELEASE", "RENTAL_TRICKS",
            "PARK_MOVE", "COIN", "FREE_X", "CHARGED_X", "EX", "RANK_HISTORY", "TRICKS", "UNLOCK_WEAR",
            "UNLOCK_JIB", "LOGIN_COUNT", "LOGIN_DAY"]
PLAIN_KEYS = ["Language", "Sound", "Bot", "music", "Inactive", "Wear", "UserID", "DisplayName"]


def builtin_keys():
    src = open(os.path.join(ROOT, "data", "Prefstash.cpp"), encoding="utf-8").read()
    passphrase = re.search(r'kPassPhrase = "(.*?)";', src).group(1)
    block_hex = "".join(re.findall(r'"([0-9a-f]+)"', src[src.index("kKeyBlockHex"):src.index("Bytes fromHex")]))
    stream = hashlib.pbkdf2_hmac("sha1", passphrase.encode(), bytes.fromhex(block_hex), 1000, 32)
    return stream, stream[:16]


KEY, IV = builtin_keys()


def decrypt(b64):
    """The text of an encrypted value, or None when it does not decrypt."""
    r = subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc", "-K", KEY.hex(), "-iv", IV.hex(), "-base64", "-A"],
                       input=b64.encode(), capture_output=True)
    if r.returncode != 0:
        return None
    out = r.stdout
    if out.startswith(b"\xef\xbb\xbf"):
        out = out[3:]
    return out.decode("utf-8", "replace")


def encrypt(text):
    r = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", KEY.hex(), "-iv", IV.hex(), "-base64", "-A"],
                       input=b"\xef\xbb\xbf" + text.encode(), capture_output=True, check=True)
    return r.stdout.decode().strip()


def read_store(folder):
    """key -> stored text; raises when the file is not a sound SQLite store."""
    path = os.path.join(folder, "prefs.sqlite")
    if not os.path.exists(path):
        return {}
    # Opened for writing, as the game's next start opens it: a transaction cut short by a
    # kill leaves a journal that SQLite rolls back on that open.
    con = sqlite3.connect(path)
    try:
        ok = con.execute("PRAGMA integrity_check").fetchone()[0]
        if ok != "ok":
            raise RuntimeError("store integrity: " + ok)
        return dict(con.execute("SELECT key, value FROM prefs"))
    finally:
        con.close()


def write_store(folder, values):
    con = sqlite3.connect(os.path.join(folder, "prefs.sqlite"))
    con.execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
    con.executemany("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", list(values.items()))
    con.commit()
    con.close()


def is_date(text):
    try:
        datetime.strptime(text, "%m/%d/%Y %H:%M:%S")
        return True
    except (TypeError, ValueError):
        return False


def consistency_problems(folder):
    """What is wrong with the saved set of a game that was killed (empty: consistent)."""
    problems = []
    try:
        store = read_store(folder)
    except Exception as e:  # noqa: BLE001 - any failure to read is the finding
        return [f"store unreadable: {e}"]
    dec = {}
    for k in ENC_KEYS:
        if k in store:
            dec[k] = decrypt(store[k])
            if dec[k] is None:
                problems.append(f"{k} does not decrypt")
    pairs = [("STAMINA", "START_RECOVER"), ("LOGIN_COUNT", "LOGIN_DAY")]
    for a, b in pairs:
        if (a in store) != (b in store):
            problems.append(f"{a} and {b} are not both there")
    if dec.get("START_RECOVER") and not is_date(dec["START_RECOVER"]):
        problems.append("START_RECOVER is not a date")
    if dec.get("LOGIN_DAY") and not is_date(dec["LOGIN_DAY"] + " 00:00:00"):
        problems.append("LOGIN_DAY is not a day")
    if dec.get("STAMINA") is not None:
        try:
            if not 0 <= int(dec["STAMINA"]) <= 100:
                problems.append("STAMINA outside 0..100")
        except ValueError:
            problems.append("STAMINA is not a number")
    if dec.get("PHASE_RENTAL") == "1" and "SUGGEST_RENTAL" not in store:
        problems.append("renting without a rental start")
    for name in os.listdir(folder):
        if re.fullmatch(r"pj_[A-Za-z0-9_-]+\.json", name):
            try:
                park = json.load(open(os.path.join(folder, name), encoding="utf-8"))
                if not isinstance(park.get("parkInfo"), list) or "idmg" not in park:
                    problems.append(f"{name} is not a whole park")
            except ValueError as e:
                problems.append(f"{name} is not JSON: {e}")
    uid = store.get("UserID")
    return problems
