# Independent read of a drawing saved by cadhost after an analysis-model import: prints each
# imported rod (a host beam of the model space without a mark) as
#   profile|material|x1 y1 z1|x2 y2 z2|rotation
# with coordinates to three decimals.
import sys

import ezdxf

sys.stdout.reconfigure(encoding="utf-8")
doc = ezdxf.readfile(sys.argv[1])
for line in doc.modelspace().query("LINE"):
    if not line.has_xdata("MRVSTEEL"):
        continue
    props = dict(v.split("=", 1) for code, v in line.get_xdata("MRVSTEEL") if code == 1000 and "=" in v)
    if props.get("kind") != "beam" or "prefix" in props:
        continue
    a, b = line.dxf.start, line.dxf.end
    print("|".join([props["profile"], props["mater"], f"{a.x:.3f} {a.y:.3f} {a.z:.3f}",
                    f"{b.x:.3f} {b.y:.3f} {b.z:.3f}", props.get("rotation", "0")]))
