// The Reference Zone combo of the Transfer tab: an editable combo whose text is the zone setting,
// picked from the zones the device takes or typed. What it adds to a plain editable combo:
// - typed text is never completed to an entry;
// - typed text equal in value to an entry ("8" and "8.0" for "+8") is taken as choosing that entry
//   when the typing ends (the field is left, or EndTyping for Enter): the entry is shown and
//   activated() emitted, as for a pick from the list; other text is refused: typedZoneRefused()
//   is emitted with it, and the window puts back a zone of its own;
// - Up, Down, Page Up, Page Down and the wheel step from the value shown: to the neighbour of its
//   entry, or from a zone the list does not hold (+5.75) to the nearest entry above or below it;
//   a text that is no number steps as in any combo, from the current entry or from none.
// A step is a choice as a pick from the list is: activated() is emitted for it.
#pragma once

#include <QComboBox>
#include <QString>
#include <iterator>

// The entries: +14 down to -14 in half hours, with -5.75 added between -5.5 and -6 as the one
// quarter hour. The device stores the chosen one in hundredths.
inline constexpr const char* kZoneEntries[] = {
    "+14",  "+13.5", "+13",   "+12.5", "+12",   "+11.5", "+11",   "+10.5", "+10",   "+9.5", "+9",   "+8.5",
    "+8",   "+7.5",  "+7",    "+6.5",  "+6",    "+5.5",  "+5",    "+4.5",  "+4",    "+3.5", "+3",   "+2.5",
    "+2",   "+1.5",  "+1",    "+0.5",  "+0",    "-0.5",  "-1",    "-1.5",  "-2",    "-2.5", "-3",   "-3.5",
    "-4",   "-4.5",  "-5",    "-5.5",  "-5.75", "-6",    "-6.5",  "-7",    "-7.5",  "-8",   "-8.5", "-9",
    "-9.5", "-10",   "-10.5", "-11",   "-11.5", "-12",   "-12.5", "-13",   "-13.5", "-14"};
inline constexpr int kZoneEntryCount = static_cast<int>(std::size(kZoneEntries));

// The entry a text names: a typed number as a whole (common/TypedNumber.h) equal in value to an
// entry ("8", "8.0", "+8" for "+8"); -1 for any other text ("8h", "+8.25", "abc").
int ZoneEntryOfText(const QString& text);

class ZoneCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit ZoneCombo(QWidget* parent = nullptr);

  // Shows a zone the program read or puts back; its entry, when the list holds one, becomes the
  // current one, so the keys step from it. Not a choice: nothing is emitted for it.
  void ShowZone(const QString& text);
  // Ends the typing under way, as leaving the field does; nothing when nothing was typed. False
  // when the typed text named no entry (typedZoneRefused has been emitted).
  bool EndTyping();
  // The user has edited the text since the program showed it or an entry was chosen.
  bool Typing() const { return m_typed; }

 signals:
  void typedZoneRefused(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Steps one entry down the list (+1, toward -14) or up (-1) from the value shown; false when
  // the text is no number, so the combo's own step applies.
  bool Step(int direction);
  void Choose(int index);

  bool m_typed = false;  // the user edited the text since it was last shown or chosen
};
