# Independent check of the shipping documents drawn on cadhost and written to workbooks: every
# saved drawing is loaded strictly and audited with ezdxf, every workbook read with openpyxl,
# and their totals are compared with figures computed here from the own database (sqlite3) and
# the working drawing's mark labels. Prints what it found; exits 1 on the first disagreement.
#   shipping_check.py <vorek.mdb> <sheet.dxf> soe=<dxf> voe=<dxf> voedwg=<dxf> vel=<dxf>
#                     veldwg=<dxf> veltable=<dxf> soexlsx=<xlsx> voexlsx=<xlsx>
import sqlite3
import sys
from collections import Counter

import ezdxf
import openpyxl

WELD_PERCENT = 1.0
failures = []


def expect(name, got, want):
    print(name, got, "expected", want)
    if got != want:
        failures.append("%s: %r, expected %r" % (name, got, want))


def load(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for e in auditor.errors:
        failures.append("%s: audit: %s" % (path, e.message))
    for f in auditor.fixes:  # a sound file needs no repair either
        failures.append("%s: audit fixed: %s" % (path, f.message))
    return doc


def paper_entities(doc, layer):
    for layout in doc.layouts:
        if layout.name == "Model":
            continue
        for e in layout:
            if e.dxf.layer == layer:
                yield e


def rows_of(doc, layer):
    rows = {}
    for e in paper_entities(doc, layer):
        if e.dxftype() == "TEXT" and e.dxf.rotation == 0:
            rows.setdefault(round(e.dxf.insert.y, 1), []).append((e.dxf.insert.x, e.dxf.text))
    return [[t for _, t in sorted(cells)] for _, cells in sorted(rows.items(), reverse=True)]


def after(rows, head):
    for row in rows:
        if head in row and row.index(head) + 1 < len(row):
            return row[row.index(head) + 1]
    return None


args = dict(a.split("=", 1) for a in sys.argv[3:])
db = sqlite3.connect(sys.argv[1])

# The working drawing's mark labels, counted per mark ("К1" labelled 12 times counts 12).
sheet = ezdxf.readfile(sys.argv[2])
labels = Counter(e.dxf.text.strip() for e in sheet.query("TEXT[layer=='KS_Labels']")
                 if not e.dxf.text.strip().isdigit())

# The specification: every named mark, its pieces, masses and welds.
allm = db.execute("SELECT mname, mprefix_mpn, qty, HANDLER, ismp, BE_PL, WEIGHT FROM allm "
                  "ORDER BY sortt, rowid").fetchall()
welds = {}
for mph, leg, length, low in db.execute(
        "SELECT mph, wkat, wlen, weldtypelow FROM all_1 WHERE objtype IN (10015, 20015)"):
    welds.setdefault(mph, []).append((float(leg), length / 1000.0 * (2 if low else 1)))
marks = {}
for i, (mname, mpn, qty, handle, ismp, kind, weight) in enumerate(allm):
    if (mname or "").strip() and mname not in marks:
        mass, j, listed = 0.0, i, False
        while j < len(allm) and allm[j][1] == mpn:
            r = allm[j]
            if r[5] in ("plate", "beam", "spec", "grat"):
                listed = True
                main = (r[4] or "").strip() not in ("", "0")
                pieces = 1 if main else (int(float(r[2])) if (r[2] or "").strip() else 1)
                mass += pieces * (r[6] or 0.0)
            j += 1
        if not listed:  # a stair: no part lines, so no mark in the specification
            continue
        with_welds = mass * (1 + WELD_PERCENT / 100) if welds.get(handle) else mass
        reduced = sum(length * leg / 6 for leg, length in welds.get(handle, []))
        marks[mname] = (int(qty), float("%.1f" % with_welds), reduced)
soe_total = "%.1f" % sum(q * m for q, m, _ in marks.values())
soe_reduced = "%.2f" % sum(q * r for q, _, r in marks.values())

doc = load(args["soe"])
rows = rows_of(doc, "ZS_SOE")
expect("SOE-TITLE", ["СПЕЦИФИКАЦИЯ"] in rows, True)
expect("SOE-TOTAL-MASS", after(rows, "Общий вес"), soe_total)
expect("SOE-TOTAL-LENGTH", after(rows, "Общая длина"), soe_reduced)
for name, (qty, with_welds, _) in marks.items():
    expect("SOE-STATEMENT " + name, any(r[:3] == [name, str(qty), "%.1f" % with_welds] for r in rows), True)

# The statement of shipping elements: the model's counts, then the drawing's labels.
elements = db.execute("SELECT mname, qty, MWEIGHT, qtyparts FROM allm WHERE trim(ismp) = '1'").fetchall()


def unit(mweight, parts):
    return mweight * (1 + WELD_PERCENT / 100) if parts > 1 else mweight


voe_model = "%.1f" % sum(int(q) * unit(w, p) for _, q, w, p in elements)
voe_drawing = "%.1f" % sum(labels[m] * unit(w, p) for m, _, w, p in elements)
for key, want in (("voe", voe_model), ("voedwg", voe_drawing)):
    rows = rows_of(load(args[key]), "ZS_VOE")
    expect(key.upper() + "-TITLE", ["ВЕДОМОСТЬ ОТПРАВОЧНЫХ ЭЛЕМЕНТОВ ПО СХЕМЕ"] in rows, True)
    expect(key.upper() + "-TOTAL", after(rows, "Итого:"), want)

# The elements list: one sketch per assembly whose parts carry forces.
groups = {}
for mpn, m, n, q, sketch in db.execute("SELECT mprefix_mpn, USILM, USILN, USILQ, ESKIZ FROM allm "
                                       "ORDER BY mprefix_mpn, sortt, rowid"):
    if any((f or "").strip() for f in (m, n, q)):
        groups.setdefault(mpn, "")
        if not groups[mpn] and (sketch or "").strip():
            groups[mpn] = sketch.strip()
sketches = sum(1 for s in groups.values() if s)
for key in ("vel", "veldwg", "veltable"):
    doc = load(args[key])
    entities = list(paper_entities(doc, "ZS_VEL"))
    texts = [e.dxf.text for e in entities if e.dxftype() == "TEXT"]
    inserts = [e for e in entities if e.dxftype() == "INSERT"]
    expect(key.upper() + "-INSERTS", len(inserts), sketches)
    expect(key.upper() + "-BLOCKS-DEFINED", all(i.dxf.name in doc.blocks for i in inserts), True)
    expect(key.upper() + "-PLUS-MINUS", "%%p12.5" in texts, True)
    print(key.upper() + "-PAGES", texts.count("ВЕДОМОСТЬ ЭЛЕМЕНТОВ") + texts.count("ПРОДОЛЖЕНИЕ"))

# The workbooks.
sheet1 = openpyxl.load_workbook(args["soexlsx"]).worksheets[0]
expect("SOE-XLSX-HEAD", sheet1["D1"].value, "СПЕЦИФИКАЦИЯ")
found = {}
for row in range(6, sheet1.max_row + 1):
    name = sheet1.cell(row, 1).value
    if name is not None:
        found[str(name)] = float(sheet1.cell(row, 9).value)
expect("SOE-XLSX-MARKS", sorted(found), sorted(marks))
for name, (_, with_welds, _) in marks.items():
    expect("SOE-XLSX " + name, found.get(name), with_welds)

sheet2 = openpyxl.load_workbook(args["voexlsx"]).worksheets[0]
expect("VOE-XLSX-HEAD", sheet2["B1"].value, "ВЕДОМОСТЬ ОТПРАВОЧНЫХ ЭЛЕМЕНТОВ ПО СХЕМЕ")
want = {str(m): "%.1f" % (int(q) * unit(w, p)) for m, q, w, p in elements}
got = {str(sheet2.cell(r, 1).value): "%.1f" % float(sheet2.cell(r, 5).value)
       for r in range(7, sheet2.max_row + 1) if sheet2.cell(r, 1).value is not None}
expect("VOE-XLSX-ROWS", got, want)

if failures:
    print("\n".join("FAILED " + f for f in failures))
    sys.exit(1)
print("ALL-CHECKS-PASSED")
