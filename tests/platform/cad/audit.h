// Runs the independent ezdxf check on a DXF file; returns its output, fails the test on errors.
#pragma once

#include <QString>

namespace cad_testing {

// Output of ezdxf_audit.py for the file (empty and a test failure when ezdxf reports errors).
QString ezdxfAudit(const QString& dxfPath);

}  // namespace cad_testing
