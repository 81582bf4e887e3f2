// Portal frames 6 m apart, each two columns and a beam, joined to the one before by two ties and
// a brace, until the wanted number of rods is reached.
#include "bench/transfer/frame_generator.h"

namespace transfer::bench {

namespace {

constexpr int kSpan = 24000;
constexpr int kHeight = 7200;
constexpr int kStep = 6000;

class ProjectText {
 public:
  explicit ProjectText(int rods) : rods_(rods) {
    text_ += "KORA-PROJECT 1\n";
    text_ += "SECTION 1 \"Двутавр 40К2\" \"С255\" 2\n";
    text_ += "SECTION 2 \"Двутавр 60Б1\" \"С345\" 2\n";
    text_ += "SECTION 3 \"Швеллер 24П\" \"С245\" 3\n";
    text_ += "SECTION 4 \"Уголок 100x8\" \"С245\" 5\n";
  }
  bool full() const { return written_ == rods_; }
  // Adds a rod, and the record that follows it, unless the project is full.
  void rod(int section, int a, int b, const QByteArray& then = {}) {
    if (full()) return;
    const QByteArray number = QByteArray::number(++element_);
    text_ += "ROD " + number + ' ' + QByteArray::number(section) + ' ' + QByteArray::number(a) + ' ' +
             QByteArray::number(b) + '\n';
    if (!then.isEmpty()) text_ += QByteArray(then).replace("%1", number) + '\n';
    ++written_;
  }
  void line(const QByteArray& record) { text_ += record + '\n'; }
  int nextElement() { return ++element_; }
  QByteArray take() { return std::move(text_); }

 private:
  int rods_;
  int written_ = 0;
  int element_ = 0;
  QByteArray text_;
};

QByteArray node(int number, int x, int y, int z) {
  return "NODE " + QByteArray::number(number) + ' ' + QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ' +
         QByteArray::number(z);
}

}  // namespace

QByteArray generateFrameProject(int rods) {
  ProjectText p(rods);
  for (int frame = 0; !p.full(); ++frame) {
    // Nodes of this frame: feet 4f+1, 4f+4; heads 4f+2, 4f+3.
    const int base = 4 * frame;
    const int y = frame * kStep;
    p.line(node(base + 1, 0, y, 0));
    p.line(node(base + 2, 0, y, kHeight));
    p.line(node(base + 3, kSpan, y, kHeight));
    p.line(node(base + 4, kSpan, y, 0));
    p.rod(1, base + 1, base + 2, "CORNER %1 0 90");
    p.rod(1, base + 4, base + 3, "CORNER %1 0 90");
    p.rod(2, base + 2, base + 3, "RIGID %1 1 200 0 200 0");
    if (frame == 0) continue;
    const int before = base - 4;
    p.rod(3, before + 2, base + 2);
    p.rod(3, before + 3, base + 3);
    p.rod(4, before + 1, base + 2, "CORNER %1 1 45.5");
    if (!p.full())
      p.line("ELEMENT " + QByteArray::number(p.nextElement()) + " 2 " + QByteArray::number(before + 2) + ' ' +
             QByteArray::number(before + 3) + ' ' + QByteArray::number(base + 3) + ' ' + QByteArray::number(base + 2));
  }
  return p.take();
}

}  // namespace transfer::bench
