# Independent read of the host objects' properties in a saved drawing: the drawing is loaded
# strictly and audited with ezdxf, and for each handle asked for, the "key=value" extended data
# of the application MRVSTEEL is printed as "handle key=value" lines.
import sys

import ezdxf

dxf_path, handles = sys.argv[1], set(sys.argv[2:])
doc = ezdxf.readfile(dxf_path)
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    for e in auditor.errors:
        print("AUDIT-ERROR", e.message)
    for f in auditor.fixes:
        print("AUDIT-FIX", f.message)
    sys.exit(1)
for e in doc.modelspace():
    handle = e.dxf.handle
    if handle not in handles or not e.has_xdata("MRVSTEEL"):
        continue
    for code, value in e.get_xdata("MRVSTEEL"):
        if code == 1000 and "=" in value:
            print(handle, value)
