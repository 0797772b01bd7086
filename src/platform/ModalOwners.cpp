#include "platform/ModalOwners.h"

#include <vector>

namespace {

constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

struct Entry {
  const QWidget* owner;
  bool up;
  bool gone;
};

// Modals nest (each runs its own loop inside the one before), so entries end last first; one
// that ends early is only marked and taken when those after it have ended too.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

ModalOwnerScope::ModalOwnerScope(QWidget* owner) : m_entry(kNoEntry) {
  if (!owner) return;
  Entries().push_back({owner, true, false});
  m_entry = Entries().size() - 1;
}

ModalOwnerScope::~ModalOwnerScope() {
  if (m_entry == kNoEntry) return;
  std::vector<Entry>& entries = Entries();
  entries[m_entry].up = false;
  while (!entries.empty() && !entries.back().up) entries.pop_back();
}

bool ModalOwnerScope::OwnerLeft() const {
  return m_entry != kNoEntry && Entries()[m_entry].gone;
}

bool ModalUpFor(const std::function<bool(const QWidget*)>& isOwn) {
  for (const Entry& e : Entries())
    if (e.up && !e.gone && isOwn(e.owner)) return true;
  return false;
}

void ModalOwnersGone(const std::function<bool(const QWidget*)>& isOwn) {
  for (Entry& e : Entries())
    if (e.up && isOwn(e.owner)) e.gone = true;
}
