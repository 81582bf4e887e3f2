// Reader and evaluator of the command line's Lisp expressions.
#include "cadhost/lisp.h"

namespace cadhost::lisp {
namespace {

class Reader {
 public:
  explicit Reader(const QString& text) : t_(text) {}

  Value read() {
    skipBlanks();
    if (i_ >= t_.size()) throw Error("unexpected end of expression");
    const QChar c = t_[i_];
    if (c == '(') {
      ++i_;
      List items;
      for (;;) {
        skipBlanks();
        if (i_ >= t_.size()) throw Error("malformed list: missing )");
        if (t_[i_] == ')') {
          ++i_;
          return {items};
        }
        items.push_back(read());
      }
    }
    if (c == ')') throw Error("extra right paren");
    if (c == '"') return {readString()};
    if (c == '\'') {
      ++i_;
      return {List{Value{Symbol{"QUOTE"}}, read()}};
    }
    qsizetype end = i_;
    while (end < t_.size() && !t_[end].isSpace() && t_[end] != '(' && t_[end] != ')') ++end;
    const QString atom = t_.mid(i_, end - i_);
    i_ = end;
    bool ok = false;
    const double d = atom.toDouble(&ok);
    if (ok) return {d};
    if (atom.compare("nil", Qt::CaseInsensitive) == 0) return {List{}};
    return {Symbol{atom.toUpper()}};
  }

  void expectEnd() {
    skipBlanks();
    if (i_ < t_.size()) throw Error("extra text after the expression");
  }

 private:
  void skipBlanks() {
    while (i_ < t_.size() && t_[i_].isSpace()) ++i_;
  }
  QString readString() {
    QString s;
    for (++i_; i_ < t_.size(); ++i_) {
      const QChar c = t_[i_];
      if (c == '"') {
        ++i_;
        return s;
      }
      if (c == '\\' && i_ + 1 < t_.size()) {
        const QChar e = t_[++i_];
        s += e == 'n' ? QChar('\n') : e == 'r' ? QChar('\r') : e == 't' ? QChar('\t') : e;
      } else {
        s += c;
      }
    }
    throw Error("unterminated string");
  }

  const QString& t_;
  qsizetype i_ = 0;
};

}  // namespace

QString Value::print() const {
  if (const List* l = list()) {
    if (l->empty()) return "nil";
    QStringList parts;
    for (const auto& item : *l) parts << item.print();
    return '(' + parts.join(' ') + ')';
  }
  if (const double* d = number()) return QString::number(*d, 'g', 15);
  if (const QString* s = string()) return '"' + QString(*s).replace('\\', "\\\\").replace('"', "\\\"") + '"';
  return symbol()->name;
}

Interpreter::Interpreter() {
  define("LIST", [](const List& args) { return Value{args}; });
}

Value Interpreter::read(const QString& expression) {
  Reader reader(expression);
  Value form = reader.read();
  reader.expectEnd();
  return form;
}

Value Interpreter::evaluate(const QString& expression) const { return eval(read(expression)); }

Value Interpreter::eval(const Value& form) const {
  if (const Symbol* s = form.symbol()) {
    if (s->name == "T") return form;
    throw Error("unbound symbol: " + s->name.toStdString());
  }
  const List* l = form.list();
  if (!l || l->empty()) return form;
  const Symbol* head = l->front().symbol();
  if (!head) throw Error("bad function: " + l->front().print().toStdString());
  if (head->name == "QUOTE") return l->size() > 1 ? (*l)[1] : Value{};
  const auto f = functions_.constFind(head->name);
  if (f == functions_.cend()) throw Error("no function definition: " + head->name.toStdString());
  List args;
  for (size_t i = 1; i < l->size(); ++i) args.push_back(eval((*l)[i]));
  return (*f)(args);
}

}  // namespace cadhost::lisp
