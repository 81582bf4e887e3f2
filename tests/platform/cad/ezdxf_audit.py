# Independent check of a DXF file: strict load with ezdxf, audit (no error and nothing it had to
# fix), and a summary of what it holds
# (texts with their "\U+XXXX" forms decoded as ezdxf decodes them, line breaks shown as <CR>/<LF>).
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    for e in auditor.errors:
        print("AUDIT-ERROR", e.message)
    for f in auditor.fixes:
        print("AUDIT-FIX", f.message)
    sys.exit(1)
msp = doc.modelspace()


def shown(text):
    return ezdxf.decode_dxf_unicode(text).replace("\r", "<CR>").replace("\n", "<LF>")


print("codepage", doc.header.get("$DWGCODEPAGE"))
for e in list(msp) + list(doc.layout("Layout1") if "Layout1" in doc.layouts else doc.paperspace()):
    t = e.dxftype()
    extra = ""
    if t == "TEXT":
        extra = shown(e.dxf.text)
    xd = ""
    if e.has_xdata("MRVSTEEL"):
        xd = "|".join(shown(v) for c, v in e.get_xdata("MRVSTEEL"))
    print(t, e.dxf.handle, e.dxf.layer, extra, xd)
