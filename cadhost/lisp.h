// The small Lisp of the command line: reads an expression such as (ReadIni2 (list 2.5 3.5
// "font" "0")) and calls the functions that the host and its add-ons register.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace cadhost::lisp {

struct Value;
using List = std::vector<Value>;
struct Symbol {
  QString name;  // upper case
};

// nil is the empty list.
struct Value {
  std::variant<List, double, QString, Symbol> v;

  bool isNil() const { return std::holds_alternative<List>(v) && std::get<List>(v).empty(); }
  const List* list() const { return std::get_if<List>(&v); }
  const QString* string() const { return std::get_if<QString>(&v); }
  const double* number() const { return std::get_if<double>(&v); }
  const Symbol* symbol() const { return std::get_if<Symbol>(&v); }
  // The printed form ("nil", 2.5, "text" in quotes, (a b)).
  QString print() const;
};

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Function = std::function<Value(const List& args)>;

class Interpreter {
 public:
  Interpreter();
  void define(const QString& name, Function f) { functions_.insert(name.toUpper(), std::move(f)); }
  // Reads one expression without evaluating it (a list of data such as ("a" "b")).
  static Value read(const QString& expression);
  // Reads and evaluates one expression; throws Error ("no function definition: X", syntax).
  Value evaluate(const QString& expression) const;

 private:
  Value eval(const Value& form) const;
  QHash<QString, Function> functions_;
};

}  // namespace cadhost::lisp
