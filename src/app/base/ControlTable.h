// A window's controls by numeric id. Every window registers each control it creates under its id,
// and handlers and tests reach controls only through the table, so ids stay the one way in.
#pragma once

#include <QWidget>
#include <initializer_list>
#include <map>
#include <utility>

class ControlTable {
 public:
  // Registers w under id (and sets the widget's object name to "ctl<id>" for diagnostics).
  // A second registration of an id replaces the first.
  void Add(int id, QWidget* w);
  QWidget* Find(int id) const;
  template <class T>
  T* Get(int id) const {
    return qobject_cast<T*>(Find(id));
  }
  bool Has(int id) const { return Find(id) != nullptr; }
  const std::map<int, QWidget*>& All() const { return m_controls; }

  // Shows or hides every listed control.
  void SetVisible(std::initializer_list<int> ids, bool visible) const;
  void SetEnabled(std::initializer_list<int> ids, bool enabled) const;
  // Gives each listed control its text slot (UTF-8) by its kind: a group box's title, a label's or
  // a button's text. An id without a control of these kinds is passed over.
  void SetTexts(std::initializer_list<std::pair<int, const char*>> texts) const;

 private:
  std::map<int, QWidget*> m_controls;
};

// Control ids shared by every dialog (the buttons that end a dialog).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
