# Independent checks of Tarsel's statements on the sample model. The saved drawing is loaded
# strictly and audited with ezdxf, a layer's texts are put into rows ("ROW a|b|c", top to
# bottom), and the figures the statements must show are summed from the databases with sqlite3
# ("EXPECTED name value"). A workbook is read back with openpyxl.
#
#   statements_check.py rows <drawing.dxf> <layer>...
#   statements_check.py expected <vorek.mdb> <MirelBase.mdb> <MirelProfiles.mdb>
#   statements_check.py xlsx <book.xlsx>
#   statements_check.py only <drawing.dxf> <out.dxf> <layer>   (a copy with that layer's paper space alone)
#   statements_check.py content <drawing.dxf>   ("CONTENT layout|layer|type count" per kind of entity)
import sqlite3
import sys


def rows(dxf_path, layers):
    import ezdxf
    doc = ezdxf.readfile(dxf_path)
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        for e in auditor.errors:
            print("AUDIT-ERROR", e.message)
        for f in auditor.fixes:
            print("AUDIT-FIX", f.message)
        sys.exit(1)
    for layer in layers:
        texts = []
        for layout in doc.layouts:
            if layout.name == "Model":
                continue
            for e in layout:
                if e.dxf.layer == layer and e.dxftype() == "TEXT":
                    texts.append((e.dxf.insert.y, e.dxf.insert.x, e.dxf.text))
        texts.sort(key=lambda t: -t[0])
        grouped = []
        for y, x, text in texts:
            if not grouped or grouped[-1][0] - y > 2.5:
                grouped.append([y, []])
            grouped[-1][1].append((x, text))
        for _, cells in grouped:
            print("ROW", layer, "|".join(t for _, t in sorted(cells)))


def expected(own_path, base_path, prof_path):
    own = sqlite3.connect(own_path)
    base = sqlite3.connect(base_path)
    prof = sqlite3.connect(prof_path)
    # Bolts: pieces and weight of the bolts the catalogue knows.
    weights = {}
    for std, mat, d, l, w in base.execute(
            'SELECT standard, material, diameter, length, "Stueckgewicht (kg)" FROM SetBolts'):
        weights[(std.lower(), mat.lower(), int(d), int(l))] = w
    count, weight = 0, 0.0
    for gost, prochn, diam, length, nx, ny in own.execute(
            "SELECT gost, prochn, diam, length, bb_xx, bb_yy FROM bolts WHERE COALESCE(handler, '') <> '***'"):
        n = (nx or 0) * (ny or 0)
        count += n
        weight += n * weights.get(((gost or "").lower(), (prochn or "").lower(), int(diam or 0), int(length or 0)), 0)
    print("EXPECTED bolt-count", count)
    print("EXPECTED bolt-weight", "%.2f" % weight)
    # Sample of metal: every beam and plate times its group's count.
    total = own.execute("SELECT TOTAL(WEIGHT * qty2) FROM allm WHERE BE_PL IN ('beam', 'plate')").fetchone()[0]
    print("EXPECTED metal-welds", round(total * 0.01))
    print("EXPECTED metal-total", round(total * 1.01))
    # Welds per leg: count and length in metres.
    for leg, n, length in own.execute(
            "SELECT wkat, COUNT(*), TOTAL(wlen) FROM all_1 WHERE objtype IN (10015, 20015) GROUP BY wkat"):
        print("EXPECTED weld", "%s|%d|%.2f" % (leg, n, length / 1000))
    # Welded elements and their counts.
    for mark, qty in own.execute("SELECT mname, qty FROM allm WHERE ismp = '1' AND qtyparts > 1 ORDER BY mname"):
        print("EXPECTED assembly", "%s|%s" % (mark, qty))
    # Coating areas per coating in m²: plates by their edges, profiles by the catalogue's
    # lateral surface (the perimeter in mm); beside them the same areas with each profile's
    # perimeter taken roughly as 2 × (h + b), or π × the diameter of a round one.
    master = {}
    for kind, table, sub in prof.execute("SELECT TypeNameText, TableName, SubTypeName FROM ProfileMasterTable"):
        master[kind.lower()] = (table, (sub or "").upper())
    areas, rough, group = {}, {}, 1.0
    for qty, cover, cls, host, length, width, thick, compound in own.execute(
            "SELECT qty, COVER, PROFCLASS, ZSPROFNAME, LENGTH, WIDTH, THICK, compprofqty FROM allm ORDER BY sortt, rowid"):
        if qty not in (None, ""):
            group = float(qty)
        if not cover:
            continue
        if width:
            perimeter, n = 2 * (width + round(thick or 0)), 1
            outline = perimeter
        else:
            n = max(1, compound or 1)
            name = host[1:] if n >= 2 else host
            table, sub = master[cls.lower()]
            row = prof.execute('SELECT * FROM "%s" WHERE lower(SectionName) = lower(?)' % table, (name,)).fetchone()
            columns = [c[0] for c in prof.execute('SELECT * FROM "%s" LIMIT 0' % table).description]
            value = dict(zip(columns, row))
            if sub in ("D", "O"):
                perimeter = round(value["Parameter1"] * 3.14159)
            else:
                perimeter = round(value.get("U", value.get("U (Lateral surface)")))
            outline = value["Parameter1"] * 3.14159 if sub in ("D", "O", "R") else 2 * (value["h"] + value["b"])
        areas[cover] = areas.get(cover, 0) + perimeter * length * group * n
        rough[cover] = rough.get(cover, 0) + outline * length * group * n
    for cover in sorted(areas):
        print("EXPECTED coating", "%s|%.2f|%.2f" % (cover, areas[cover] / 1e6, rough[cover] / 1e6))


def xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    print("COLUMNS", "|".join(str(c.value) for c in sheet[1]))
    print("ROWS", sheet.max_row - 1)
    for row in sheet.iter_rows(min_row=2, values_only=True):
        print("CELLS", "|".join("" if v is None else str(v) for v in row))


def only(dxf_path, out_path, layer):
    import ezdxf
    doc = ezdxf.readfile(dxf_path)
    for layout in doc.layouts:
        if layout.name == "Model":
            continue
        for e in list(layout):
            if e.dxf.layer != layer:
                layout.delete_entity(e)
    doc.saveas(out_path)


def content(dxf_path):
    import collections
    import ezdxf
    doc = ezdxf.readfile(dxf_path)
    counts = collections.Counter()
    for layout in doc.layouts:
        for e in layout:
            counts["%s|%s|%s" % (layout.name, e.dxf.layer, e.dxftype())] += 1
    for key in sorted(counts):
        print("CONTENT", key, counts[key])


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "rows":
        rows(sys.argv[2], sys.argv[3:])
    elif command == "expected":
        expected(*sys.argv[2:5])
    elif command == "only":
        only(*sys.argv[2:5])
    elif command == "content":
        content(sys.argv[2])
    elif command == "xlsx":
        xlsx(sys.argv[2])
