// Finds a Python with ezdxf and runs the audit script on a file.
#include "tests/platform/cad/audit.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace cad_testing {

QString ezdxfAudit(const QString& dxfPath) {
  const QString script = QStringLiteral(EZDXF_AUDIT_SCRIPT);
  // The distribution's python carries python3-ezdxf; a python3 earlier on PATH may not.
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    QProcess p;
    p.start(python, {script, dxfPath});
    if (!p.waitForFinished(60000)) continue;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (err.contains("No module named 'ezdxf'")) continue;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
    return out;
  }
  ADD_FAILURE() << "no python3 with ezdxf found";
  return {};
}

}  // namespace cad_testing
