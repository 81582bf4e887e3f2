// Reading an analysis project's text file, record by record, with a clear message for every
// departure from the format.
#include "transfer/kora/project_file.h"

#include "common/cp1251.h"
#include "common/read_file.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <set>

namespace transfer::kora {

namespace {

constexpr const char* kHeader = "KORA-PROJECT";
constexpr int kVersion = 1;

// A record's fault; the reader adds the file and line.
struct FormatError {
  QString why;
};

// Splits a line at blanks and tabs; a field in double quotes may hold blanks, and "" inside it
// stands for one double quote.
QStringList splitFields(const QString& line) {
  QStringList fields;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (true) {
    while (i < n && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i == n) return fields;
    QString field;
    if (line[i] == u'"') {
      for (++i;; ++i) {
        if (i == n) throw FormatError{QStringLiteral("нет закрывающей кавычки")};
        if (line[i] != u'"') field.append(line[i]);
        else if (i + 1 < n && line[i + 1] == u'"') field.append(line[++i]);
        else break;
      }
      ++i;
      if (i < n && line[i] != u' ' && line[i] != u'\t') throw FormatError{QStringLiteral("текст после закрывающей кавычки")};
    } else {
      while (i < n && line[i] != u' ' && line[i] != u'\t') field.append(line[i++]);
    }
    fields.append(field);
  }
}

// The fields of one record after its keyword, with typed access.
class Record {
 public:
  explicit Record(QStringList fields) : fields_(std::move(fields)) {}
  const QString& keyword() const { return fields_.front(); }
  qsizetype count() const { return fields_.size() - 1; }

  void expectCount(qsizetype least, qsizetype most) const {
    if (count() < least || count() > most)
      throw FormatError{least == most ? QStringLiteral("%1: нужно полей: %2").arg(keyword()).arg(least)
                                      : QStringLiteral("%1: нужно от %2 до %3 полей").arg(keyword()).arg(least).arg(most)};
  }
  int integer(qsizetype i, const char* what) const {
    bool ok = false;
    const int v = fields_[i].toInt(&ok);
    if (!ok) throw FormatError{QStringLiteral("%1 \"%2\" не целое число").arg(QString::fromUtf8(what), fields_[i])};
    return v;
  }
  int positive(qsizetype i, const char* what) const {
    const int v = integer(i, what);
    if (v <= 0) throw FormatError{QStringLiteral("%1 должен быть больше нуля: %2").arg(QString::fromUtf8(what)).arg(v)};
    return v;
  }
  double number(qsizetype i, const char* what) const {
    bool ok = false;
    const double v = fields_[i].toDouble(&ok);
    if (!ok || !std::isfinite(v))
      throw FormatError{QStringLiteral("%1 \"%2\" не число").arg(QString::fromUtf8(what), fields_[i])};
    return v;
  }
  // Text the analysis library hands on in Windows-1251.
  QString text(qsizetype i, const char* what) const {
    const QString& t = fields_[i];
    if (common::cp1251::decode(common::cp1251::encode(t)) != t)
      throw FormatError{QStringLiteral("%1 \"%2\" содержит знаки вне кодировки Windows-1251").arg(QString::fromUtf8(what), t)};
    return t;
  }

 private:
  QStringList fields_;
};

class ProjectBuilder {
 public:
  void add(const Record& r) {
    const QString& k = r.keyword();
    if (k == u"NODE") addNode(r);
    else if (k == u"SECTION") addSection(r);
    else if (k == u"ROD") addRod(r);
    else if (k == u"ELEMENT") addElement(r);
    else if (k == u"RIGID") addRigid(r);
    else if (k == u"CORNER") addCorner(r);
    else throw FormatError{QStringLiteral("неизвестная запись \"%1\"").arg(k)};
  }

  // Element numbers must run from 1 without gaps.
  Project finish() {
    Project project;
    project.nodes = std::move(nodes_);
    project.sections = std::move(sections_);
    int expected = 1;
    for (auto& [number, element] : elements_) {
      if (number != expected) throw FormatError{QStringLiteral("нет элемента %1").arg(expected)};
      project.elements.push_back(std::move(element));
      ++expected;
    }
    return project;
  }

 private:
  void addNode(const Record& r) {
    r.expectCount(4, 4);
    const int n = r.positive(1, "номер узла");
    if (!nodes_.emplace(n, Point3{r.number(2, "x"), r.number(3, "y"), r.number(4, "z")}).second)
      throw FormatError{QStringLiteral("узел %1 задан дважды").arg(n)};
  }
  void addSection(const Record& r) {
    r.expectCount(4, 4);
    const int s = r.positive(1, "номер сечения");
    if (!sections_.emplace(s, Section{r.text(2, "сечение"), r.text(3, "материал"), r.integer(4, "тип сечения")}).second)
      throw FormatError{QStringLiteral("сечение %1 задано дважды").arg(s)};
  }
  void addRod(const Record& r) {
    if (r.count() != 2 && r.count() != 4) throw FormatError{QStringLiteral("ROD: нужно 2 поля (без узлов) или 4")};
    Element e;
    e.elementClass = kRodClass;
    e.section = r.positive(2, "номер сечения");
    if (!sections_.count(e.section)) throw FormatError{QStringLiteral("нет сечения %1").arg(e.section)};
    for (qsizetype i = 3; i <= r.count(); ++i) e.nodes.push_back(knownNode(r, i));
    addNumbered(r, std::move(e));
  }
  void addElement(const Record& r) {
    if (r.count() < 2) throw FormatError{QStringLiteral("ELEMENT: нужны номер и класс элемента")};
    Element e;
    e.elementClass = r.integer(2, "класс элемента");
    if (e.elementClass == kRodClass) throw FormatError{QStringLiteral("стержни задаются записью ROD")};
    for (qsizetype i = 3; i <= r.count(); ++i) e.nodes.push_back(knownNode(r, i));
    addNumbered(r, std::move(e));
  }
  void addRigid(const Record& r) {
    r.expectCount(6, 6);
    Element& e = rod(r);
    e.rigidKind = r.integer(2, "вид жёстких вставок");
    for (int i = 0; i < 4; ++i) e.rigid[i] = r.number(3 + i, "жёсткая вставка");
  }
  void addCorner(const Record& r) {
    r.expectCount(3, 5);
    Element& e = rod(r);
    Corner c;
    c.kind = r.integer(2, "вид угла");
    c.angle = r.number(3, "угол");
    if (r.count() >= 4) c.second = r.number(4, "второе значение угла");
    if (r.count() >= 5) c.name = r.text(5, "имя угла");
    e.corner = c;
  }

  int knownNode(const Record& r, qsizetype i) const {
    const int n = r.positive(i, "номер узла");
    if (!nodes_.count(n)) throw FormatError{QStringLiteral("нет узла %1").arg(n)};
    return n;
  }
  void addNumbered(const Record& r, Element e) {
    const int number = r.positive(1, "номер элемента");
    if (!elements_.emplace(number, std::move(e)).second)
      throw FormatError{QStringLiteral("элемент %1 задан дважды").arg(number)};
  }
  Element& rod(const Record& r) {
    const int number = r.positive(1, "номер элемента");
    const auto it = elements_.find(number);
    if (it == elements_.end() || it->second.elementClass != kRodClass)
      throw FormatError{QStringLiteral("%1: стержень %2 не задан выше").arg(r.keyword()).arg(number)};
    return it->second;
  }

  std::unordered_map<int, Point3> nodes_;
  std::map<int, Section> sections_;
  std::map<int, Element> elements_;
};

void checkHeader(const Record& r) {
  if (r.keyword() != QLatin1String(kHeader))
    throw FormatError{QStringLiteral("это не проект Kora: первая запись должна быть %1 %2").arg(QLatin1String(kHeader)).arg(kVersion)};
  r.expectCount(1, 1);
  if (r.integer(1, "версия формата") != kVersion)
    throw FormatError{QStringLiteral("неизвестная версия формата, поддерживается %1").arg(kVersion)};
}

}  // namespace

std::optional<Project> readProjectFile(const QString& path, QString* error) {
  const QString name = QFileInfo(path).fileName();
  common::ReadFailure failure;
  const std::optional<QByteArray> read = common::readRegularFile(path, &failure);
  if (!read) {
    if (error) *error = QStringLiteral("Не удалось открыть проект \"%1\": %2").arg(path, failure.reasonRu());
    return std::nullopt;
  }
  const QByteArray& bytes = *read;
  ProjectBuilder builder;
  bool headerSeen = false;
  int lineNumber = 0;
  try {
    for (const QByteArray& raw : bytes.split('\n')) {
      ++lineNumber;
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.isEmpty() || line.startsWith(u'#')) continue;
      const Record record(splitFields(line));
      if (!headerSeen) {
        checkHeader(record);
        headerSeen = true;
      } else {
        builder.add(record);
      }
    }
    lineNumber = 0;
    if (!headerSeen) throw FormatError{QStringLiteral("файл пуст")};
    return builder.finish();
  } catch (const FormatError& e) {
    if (error)
      *error = lineNumber ? QStringLiteral("%1, строка %2: %3").arg(name).arg(lineNumber).arg(e.why)
                          : QStringLiteral("%1: %2").arg(name, e.why);
    return std::nullopt;
  }
}

}  // namespace transfer::kora
