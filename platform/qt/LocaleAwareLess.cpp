/*
 * A comparison runs through one QCollator, built when the order is constructed from the system's
 * collation locale or a named one. Copies share it through a pointer to const, so passing the
 * order by value builds no second collator.
 */
#include "platform/qt/LocaleAwareLess.h"

#include <QCollator>
#include <QLocale>
#include <QString>

namespace platform {

struct LocaleAwareLess::Collation {
  explicit Collation(const QLocale& locale) : collator(locale) {}
  QCollator collator;
};

LocaleAwareLess::LocaleAwareLess()
    : collation_(std::make_shared<const Collation>(QLocale::system().collation())) {}

LocaleAwareLess::LocaleAwareLess(const std::string& localeName)
    : collation_(std::make_shared<const Collation>(QLocale(QString::fromStdString(localeName)))) {}

LocaleAwareLess::~LocaleAwareLess() = default;
LocaleAwareLess::LocaleAwareLess(const LocaleAwareLess& other) = default;
LocaleAwareLess& LocaleAwareLess::operator=(const LocaleAwareLess& other) = default;

int LocaleAwareLess::Compare(const std::string& left, const std::string& right) const {
  return collation_->collator.compare(QString::fromStdString(left), QString::fromStdString(right));
}

bool LocaleAwareLess::operator()(const std::string& left, const std::string& right) const {
  // Texts that collate as equal are less in neither direction, so a std::set with this order keeps
  // one of them.
  return Compare(left, right) < 0;
}

}  // namespace platform
