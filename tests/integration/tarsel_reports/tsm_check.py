# Independent check of a drawn technical specification of metal: the saved drawing is loaded
# strictly and audited with ezdxf, the table's texts on layer ZS_TSM are put into rows, and the
# object's total is compared with the masses summed from the own database with sqlite3.
import sqlite3
import sys

import ezdxf

dxf_path, own_path = sys.argv[1], sys.argv[2]
doc = ezdxf.readfile(dxf_path)
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    for e in auditor.errors:
        print("AUDIT-ERROR", e.message)
    for f in auditor.fixes:
        print("AUDIT-FIX", f.message)
    sys.exit(1)

texts, xs, ys = [], [], []
for layout in doc.layouts:
    if layout.name == "Model":
        continue
    for e in layout:
        if e.dxf.layer != "ZS_TSM":
            continue
        if e.dxftype() == "TEXT":
            texts.append((round(e.dxf.insert.y, 1), e.dxf.insert.x, e.dxf.text, e.dxf.rotation))
        elif e.dxftype() == "LINE":
            xs += [e.dxf.start.x, e.dxf.end.x]
            ys += [e.dxf.start.y, e.dxf.end.y]
        elif e.dxftype() in ("POLYLINE", "LWPOLYLINE"):
            for p in e.points():
                xs.append(p[0])
                ys.append(p[1])

rows = {}
for y, x, text, rotation in texts:
    if rotation == 0:
        rows.setdefault(y, []).append((x, text))
lines = ["|".join(t for _, t in sorted(cells)) for _, cells in sorted(rows.items(), reverse=True)]
for line in lines:
    print("ROW", line)
print("ROTATED", "|".join(t for _, _, t, r in texts if r != 0))
print("TOP-RIGHT", round(max(xs), 1), round(max(ys), 1))

# The object's mass, summed independently: each counted part times its assembly's count.
db = sqlite3.connect(own_path)
total, count = 0.0, 0.0
for ismp, qty, profclass, be_pl, weight in db.execute(
        "SELECT ismp, qty, PROFCLASS, BE_PL, WEIGHT FROM allm ORDER BY sortt, rowid"):
    if (ismp or "").strip() == "1":
        try:
            count = float(qty)
        except (TypeError, ValueError):
            count = 0.0
    if be_pl == "spec" or (not profclass and be_pl != "stair"):
        continue
    total += (weight or 0.0) * count
print("EXPECTED-TOTAL", "%.2f" % total)
