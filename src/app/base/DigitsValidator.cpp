/*
 * Accepts the whole text only when IsDigitsOnly agrees; anything else is Invalid, so the edit
 * refuses the keystroke or paste.
 */
#include "app/base/DigitsValidator.h"

#include "common/TypedNumber.h"

QValidator::State DigitsValidator::validate(QString& input, int&) const {
  return IsDigitsOnly(input.toStdString()) ? Acceptable : Invalid;
}
