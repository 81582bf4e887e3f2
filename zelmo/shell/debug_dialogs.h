// The debugger's two small question forms: the result of a comparison (Ifing_Prepare) and a
// whole number for a function (InputIntegerR). Both close only through OK.
#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace zelmo::shell {

class ComparisonDialog : public QDialog {
  Q_OBJECT
 public:
  ComparisonDialog(const QString& functionName, QWidget* parent = nullptr);
  // "1" for True, "0" for False, "Unrecognized".
  QString answer() const;
  void reject() override {}

 private:
  QRadioButton* true_;
  QRadioButton* false_;
};

class NumberDialog : public QDialog {
  Q_OBJECT
 public:
  // minimum 0.5: the number must be at least 1; any other minimum takes every whole number.
  NumberDialog(const QString& functionName, double minimum, QWidget* parent = nullptr);
  std::optional<int> number() const { return number_; }
  void accept() override;
  void reject() override {}
  QLineEdit* numberBox() const { return text_; }

 private:
  QLineEdit* text_;
  double minimum_;
  std::optional<int> number_;
};

}  // namespace zelmo::shell
