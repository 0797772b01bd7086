/*
 * Maps numeric ids to widgets and applies visibility, enabled state or translated texts to groups
 * of ids. Any id without a registered control is skipped.
 */
#include "app/base/ControlTable.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "app/base/UiTextQt.h"

void ControlTable::Add(int id, QWidget* w) {
  w->setObjectName(QStringLiteral("ctl%1").arg(id));
  // operator[] overwrites, so a second Add for the same id replaces the first widget.
  m_controls[id] = w;
}

QWidget* ControlTable::Find(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void ControlTable::SetVisible(std::initializer_list<int> ids, bool visible) const {
  for (int id : ids)
    if (QWidget* w = Find(id)) w->setVisible(visible);
}

void ControlTable::SetEnabled(std::initializer_list<int> ids, bool enabled) const {
  for (int id : ids)
    if (QWidget* w = Find(id)) w->setEnabled(enabled);
}

void ControlTable::SetTexts(std::initializer_list<std::pair<int, const char*>> texts) const {
  for (const auto& [id, slot] : texts) {
    QWidget* w = Find(id);
    // For a missing id qobject_cast yields nullptr, so none of the branches runs.
    if (auto* group = qobject_cast<QGroupBox*>(w))
      group->setTitle(UiText(slot));
    else if (auto* label = qobject_cast<QLabel*>(w))
      label->setText(UiText(slot));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
      button->setText(UiText(slot));
  }
}
