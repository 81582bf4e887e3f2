// The rule-language scans on generated rule text: colouring a 1 MB text against the splitting
// of the same text (target: at most 2x), and checking a 10,000-row part (rows per second).
#include "zelmo/language/checked_colouring.h"
#include "zelmo/language/colouring.h"
#include "zelmo/language/token_checks.h"
#include "zelmo/language/token_rows.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace zelmo::language;

// Statement rows as the formatter lays them out: indented, a row per line.
const QString& ruleText() {
  static const QString text = [] {
    const QString rows =
        "  sSUB_EndPlate fMRVSUB1\r\n  p1004 fAIGETVAR\r\n  fCT_IF\r\n      s\"two words\" d10. fAISETVAR\r\n"
        "  fCT_ENDIF\r\n  rNote\r\n  i12 c203 l500 fAIDOUBLE\r\n";
    QString t;
    while (t.size() < 1'000'000) t += rows;
    return t;
  }();
  return text;
}

void BM_ColourSpans(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(colourSpans(ruleText()).size());
  state.SetBytesProcessed(state.iterations() * ruleText().size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_ColourSpans)->Unit(benchmark::kMillisecond);

const CheckLists& benchLists() {
  static const CheckLists lists({"MRVSUB1", "AIGETVAR", "AISETVAR", "AIDOUBLE", "CT_IF", "CT_ENDIF"}, {203}, {});
  return lists;
}

// The colouring the rule windows use: every token also checked against its part.
void BM_CheckedColourSpans(benchmark::State& state) {
  PromptCatalogue catalogue([](PromptClass) { return QSet<int>{1004}; }, nullptr);
  TokenChecker checker(benchLists(), catalogue);
  for (auto _ : state) benchmark::DoNotOptimize(checkedColourSpans(ruleText(), "P", checker).size());
  state.SetBytesProcessed(state.iterations() * ruleText().size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_CheckedColourSpans)->Unit(benchmark::kMillisecond);

void BM_SplitSameText(benchmark::State& state) {
  for (auto _ : state) {
    QString copy = ruleText();
    benchmark::DoNotOptimize(formating::splitPartIntoRows(copy, "P", true).size());
  }
  state.SetBytesProcessed(state.iterations() * ruleText().size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_SplitSameText)->Unit(benchmark::kMillisecond);

// Colouring time as a multiple of the splitting's, measured side by side: the plain colouring
// and the one the rule windows use, with every token checked (target: at most 2).
void BM_ColouringToSplitRatio(benchmark::State& state) {
  PromptCatalogue catalogue([](PromptClass) { return QSet<int>{1004}; }, nullptr);
  TokenChecker checker(benchLists(), catalogue);
  double colour = 0, checked = 0, split = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(colourSpans(ruleText()).size());
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(checkedColourSpans(ruleText(), "P", checker).size());
    const auto t2 = std::chrono::steady_clock::now();
    QString copy = ruleText();
    benchmark::DoNotOptimize(formating::splitPartIntoRows(copy, "P", true).size());
    const auto t3 = std::chrono::steady_clock::now();
    colour += std::chrono::duration<double>(t1 - t0).count();
    checked += std::chrono::duration<double>(t2 - t1).count();
    split += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["plain"] = split > 0 ? colour / split : 0;
  state.counters["checked"] = split > 0 ? checked / split : 0;
}
BENCHMARK(BM_ColouringToSplitRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

// A part P of 10,000 rows checked against a library of 2,000 functions and 20,000 prompts.
void BM_CheckPart(benchmark::State& state) {
  constexpr int kRows = 10'000;
  QStringList functions;
  for (int i = 0; i < 2000; ++i) functions.append(QStringLiteral("AIFUNC%1").arg(i));
  functions.append({"MRVSUB1", "AIGETVAR", "AISETVAR", "AIDOUBLE", "CT_IF", "CT_ENDIF"});
  QList<int> classes;
  for (int i = 0; i < 300; ++i) classes.append(i);
  const CheckLists lists(functions, classes, {"Beam", "Column"});
  QSet<int> prompts;
  for (int i = 0; i < 20'000; ++i) prompts.insert(1000 + i);
  QString text;
  for (int i = 0; i < kRows / 7; ++i)
    text += QStringLiteral("  sSUB_%1 fMRVSUB1\r\n  p%2 fAIGETVAR\r\n  fCT_IF\r\n      d10. i%3 faisetvar\r\n"
                           "  fCT_ENDIF\r\n  rNote\r\n  i12 c203 l500 fAIFUNC%4 fNOPE\r\n")
                .arg(i)
                .arg(1000 + i % 30'000)
                .arg(i % 40'000)
                .arg(i % 2000);
  std::size_t bad = 0;
  for (auto _ : state) {
    PromptCatalogue catalogue([&](PromptClass) { return prompts; }, nullptr);
    TokenChecker checker(lists, catalogue);
    bad = findBadTokens(text, "P", checker).size();
    benchmark::DoNotOptimize(bad);
  }
  state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bad"] = double(bad);
}
BENCHMARK(BM_CheckPart)->Unit(benchmark::kMillisecond);

}  // namespace
