# Masses of one assembly per mark, computed from the drawing with ezdxf and the host profile
# catalogue with sqlite3, independently of the suite's code: "<mark> <kg>" per line.
import sqlite3
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
db = sqlite3.connect(sys.argv[2])

objects = []
for e in doc.modelspace():
    if not e.has_xdata("MRVSTEEL"):
        continue
    props = dict(v.split("=", 1) for code, v in e.get_xdata("MRVSTEEL") if code == 1000)
    props["handle"] = e.dxf.handle.upper()
    objects.append(props)


def weight_per_metre(cls, section):
    row = db.execute("SELECT TableName FROM ProfileMasterTable WHERE TypeNameText = ?", (cls,)).fetchone()
    if not row:
        return 0.0
    table = row[0]
    columns = [c[1] for c in db.execute('PRAGMA table_info("%s")' % table.replace('"', '""'))]
    column = next((c for c in ("G (weight per meter)", "G") if c in columns), None)
    if column is None:
        return 0.0
    found = db.execute('SELECT "%s" FROM "%s" WHERE SectionName = ?' % (column, table), (section,)).fetchone()
    return found[0] if found and found[0] is not None else 0.0


def number(o, key):
    return float(o.get(key, 0))


def mass(o):
    kind = o["kind"]
    if kind == "plate":
        return round(number(o, "area") * number(o, "thick") * 7.85e-6, 4)
    if kind == "bentplate":
        return round(max(number(o, "perim"), number(o, "width")) * number(o, "length") * number(o, "thick") * 7.85e-6, 4)
    if kind in ("stair", "grating", "spec"):
        return number(o, "mass")
    return weight_per_metre(o["profclass"], o["profile"]) * round(number(o, "length")) / 1000


assemblies = {}
for o in objects:
    if o.get("kind") in ("bolt", "weld", "label"):
        continue
    assemblies.setdefault(o["mhandle"].upper(), []).append(o)

seen = set()
for main_handle, parts in assemblies.items():
    main = next(p for p in parts if p["handle"] == main_handle)
    mark = main["prefix"] + main["mpn"]
    if mark in seen:
        continue
    seen.add(mark)
    print(mark, "%.4f" % sum(mass(p) for p in parts))
