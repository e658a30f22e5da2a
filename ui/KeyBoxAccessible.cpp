/*
 * Hooks a factory into Qt's accessibility that gives one combo box, picked by its object name, an
 * interface that hands out the current text as its value and leaves other text queries to Qt.
 */
#include "ui/KeyBoxAccessible.h"

#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class TKeyBoxAccessible final : public QAccessibleWidget {
  public:
    explicit TKeyBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return static_cast<QComboBox*>(widget())->currentText();
        }
        return QAccessibleWidget::text(t);  // the accessible name and description
    }
};

QAccessibleInterface* keyBoxFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (box != nullptr && box->objectName() == QLatin1String("Schluessel")) {
        return new TKeyBoxAccessible(box);
    }
    // Null lets Qt try its other factories, so other objects keep their usual interface.
    return nullptr;
}

}  // namespace

void InstallKeyBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(keyBoxFactory);
        return true;
    }();
    (void)installed;
}
