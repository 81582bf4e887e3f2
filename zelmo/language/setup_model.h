// The Setup dialog's behaviour without its widgets: it edits a copy of the preferences, and
// only OK writes the copy to the program's record and the settings store.
#pragma once

#include "zelmo/language/setup_settings.h"

namespace zelmo::language {

// The whole-number value of a margin or indent-step box: the number at the start of the text
// (a point as decimal separator), rounded down, kept within 16 bits; 0 without a number.
int16_t boxNumber(const QString& text);

// Whether a change between two records alters the look of formatted rule text: a token
// colour, the bad style, the margin, the indent step or the editor font. The designer colours
// and the switches do not.
bool changesRuleLayout(const SetupSettings& before, const SetupSettings& after);

class SetupModel {
 public:
  explicit SetupModel(const SetupSettings& current) : edited_(current), original_(current) {}

  SetupSettings& edited() { return edited_; }
  const SetupSettings& edited() const { return edited_; }

  // OK: the copy is written to the store and becomes the record; returns whether the open
  // rules need formatting again. Throws SettingsError when the store refuses a key.
  bool accept(SetupSettings& record, platform::settings::SettingsStore& store) const;

 private:
  SetupSettings edited_;
  SetupSettings original_;
};

}  // namespace zelmo::language
