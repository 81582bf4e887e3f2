// Auto-marking's naming core at 2,000 and 20,000 marks with the keep option on and every
// fourth mark keeping its name, against the plain work of writing each record's prefix and
// number (goal: naming stays a small multiple of that, linear in the marks).
#include "tarsel/edit/auto_marking.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<tarsel::MarkingRecord> records(int marks) {
  std::vector<tarsel::MarkingRecord> out(static_cast<size_t>(marks));
  const QStringList prefixes = {"Б", "К", "Р", "П", "С"};
  for (int i = 0; i < marks; ++i) {
    tarsel::MarkingRecord& r = out[size_t(i)];
    r.kmdPrefix = prefixes[i % prefixes.size()];
    if (i % 4 == 0) r.kmdName = r.kmdPrefix + QString::number(i / 3 + 1);
  }
  return out;
}

void BM_NameMarks(benchmark::State& state) {
  const std::vector<tarsel::MarkingRecord> base = records(int(state.range(0)));
  tarsel::MarkingOptions options;
  options.digits = 0;
  for (auto _ : state) {
    std::vector<tarsel::MarkingRecord> rs = base;
    tarsel::nameMarks(rs, options);
    benchmark::DoNotOptimize(rs.back().newKmd);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainNumbering(benchmark::State& state) {
  const std::vector<tarsel::MarkingRecord> base = records(int(state.range(0)));
  for (auto _ : state) {
    std::vector<tarsel::MarkingRecord> rs = base;
    int n = 0;
    for (tarsel::MarkingRecord& r : rs) r.newKmd = r.kmdPrefix + QString::number(++n);
    benchmark::DoNotOptimize(rs.back().newKmd);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_NameMarks)->Arg(2000)->Arg(20000);
BENCHMARK(BM_PlainNumbering)->Arg(2000)->Arg(20000);
