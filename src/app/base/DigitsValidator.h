// The validator of the fields that take digits only (whole numbers of the settings tabs, PINs):
// a text with anything but digits is never typed or pasted into them. The rule is the typed-number
// reader's (common/TypedNumber.h).
#pragma once

#include <QValidator>

class DigitsValidator : public QValidator {
 public:
  explicit DigitsValidator(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int& pos) const override;
};
