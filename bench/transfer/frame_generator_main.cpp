// kora_frame_generator <rods> <file.spr>: writes a large analysis project for trials by hand.
#include "bench/transfer/frame_generator.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  bool ok = false;
  const int rods = args.value(1).toInt(&ok);
  if (args.size() != 3 || !ok || rods <= 0) {
    std::fprintf(stderr, "usage: kora_frame_generator <rods> <file.spr>\n");
    return 2;
  }
  QFile file(args[2]);
  if (!file.open(QIODevice::WriteOnly) || file.write(transfer::bench::generateFrameProject(rods)) < 0) {
    std::fprintf(stderr, "kora_frame_generator: %s\n", qPrintable(file.errorString()));
    return 1;
  }
  return 0;
}
