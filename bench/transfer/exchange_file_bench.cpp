// Writing the exchange file for 100,000 rod elements, from a project the analysis library has
// read, against plain buffered file output: the same bytes written with fwrite, and the same
// lines formatted with fprintf. Compare the times of the three. The parts of the writer's time
// are measured apart: the temporary file and its commit, reading the library's records, and
// formatting lines already made.
#include "bench/transfer/frame_generator.h"
#include "transfer/core/exchange_file.h"
#include "transfer/frendel/rod_line.h"
#include "transfer/kora/kora_api.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRods = 100000;

// The generated project, read once, and the bytes of its exchange file.
struct Fixture {
  QTemporaryDir dir;
  transfer::kora::CKoraAPI kora;
  QByteArray fileBytes;
  QString out;

  Fixture() {
    const QString project = dir.filePath(QStringLiteral("hall.spr"));
    QFile f(project);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(transfer::bench::generateFrameProject(kRods));
    f.close();
    if (kora.ReadProject(project) != 0) std::abort();
    out = dir.filePath(QStringLiteral("~kora11.txt"));
    int number = 0;
    for (int e = 1; e <= kora.GetElemQuantity(); ++e) {
      if (kora.GetElemClass(e) != 1) continue;
      fileBytes += transfer::exchangeLineText(transfer::rodLine(kora, e, ++number));
      fileBytes.append("\r\n");
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ExchangeFileWriter(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    transfer::ExchangeFileWriter writer(f.out);
    if (!writer.open(nullptr)) state.SkipWithError("cannot open");
    for (int e = 1, number = 0; e <= f.kora.GetElemQuantity(); ++e)
      if (f.kora.GetElemClass(e) == 1) writer.write(transfer::rodLine(f.kora, e, ++number), nullptr);
    if (!writer.commit(nullptr)) state.SkipWithError("cannot commit");
  }
  state.SetBytesProcessed(state.iterations() * f.fileBytes.size());
}
BENCHMARK(BM_ExchangeFileWriter)->Unit(benchmark::kMillisecond);

// The same bytes, already made, through stdio.
void BM_PlainBufferedWrite(benchmark::State& state) {
  Fixture& f = fixture();
  const QByteArray path = QFile::encodeName(f.out);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.constData(), "wb");
    std::fwrite(f.fileBytes.constData(), 1, f.fileBytes.size(), file);
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * f.fileBytes.size());
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond);

// The same bytes, already made, through the writer's temporary file and its commit.
void BM_SaveFileOfMadeBytes(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    QSaveFile file(f.out);
    if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot open");
    file.write(f.fileBytes);
    if (!file.commit()) state.SkipWithError("cannot commit");
  }
  state.SetBytesProcessed(state.iterations() * f.fileBytes.size());
}
BENCHMARK(BM_SaveFileOfMadeBytes)->Unit(benchmark::kMillisecond);

// Only reading the lines from the library's records.
void BM_RodLines(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (int e = 1, number = 0; e <= f.kora.GetElemQuantity(); ++e)
      if (f.kora.GetElemClass(e) == 1) benchmark::DoNotOptimize(transfer::rodLine(f.kora, e, ++number));
  }
}
BENCHMARK(BM_RodLines)->Unit(benchmark::kMillisecond);

// Only the formatting, of lines already made, once with whole millimetres and once with
// coordinates that have fractions (a model drawn in inches or rotated).
void BM_FormatMadeLines(benchmark::State& state) {
  std::vector<transfer::ExchangeLine> lines(kRods);
  for (int i = 0; i < kRods; ++i) {
    const double step = state.range(0) ? 25.4 / 3 : 1000;
    const double x = (i % 97) * step, y = (i % 89) * step, z = (i % 13) * step;
    lines[i] = {i + 1, "I20B1", "C255", 2,
                transfer::RodPlacement{{x, y, z}, {x + step, y, z}, 0, 90, 1, {150, 0, 150, 0}}};
  }
  std::string text;
  for (auto _ : state) {
    text.clear();
    for (const transfer::ExchangeLine& line : lines) transfer::appendExchangeLine(text, line);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_FormatMadeLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same lines formatted with fprintf straight from the library's records.
void BM_PlainFprintf(benchmark::State& state) {
  Fixture& f = fixture();
  const QByteArray path = QFile::encodeName(f.out);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.constData(), "wb");
    for (int e = 1, number = 0; e <= f.kora.GetElemQuantity(); ++e) {
      if (f.kora.GetElemClass(e) != 1) continue;
      const transfer::ExchangeLine l = transfer::rodLine(f.kora, e, ++number);
      std::fprintf(file, "%d %s %s %d", l.number, l.firstName.constData(), l.secondName.constData(), l.firstInteger);
      if (const auto& p = l.placement)
        std::fprintf(file, " %.12f %.12f %.12f %.12f %.12f %.12f %d %f %d %f %f %f %f", p->firstNode[0],
                     p->firstNode[1], p->firstNode[2], p->secondNode[0], p->secondNode[1], p->secondNode[2],
                     p->cornerKind, p->cornerValue, p->secondInteger, p->numbers[0], p->numbers[1], p->numbers[2],
                     p->numbers[3]);
      std::fputs("\r\n", file);
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * f.fileBytes.size());
}
BENCHMARK(BM_PlainFprintf)->Unit(benchmark::kMillisecond);

}  // namespace
