/*
 * Removes marked labels from what assistive tools read, by answering for them with empty texts and
 * an invisible state. markCovered() sets a property on the label, and the factory checks it
 * whenever Qt asks for an interface.
 */
#include "ui/skin/CoveredLabelAccessible.h"

#include <QLabel>

namespace {

const char coveredProperty[] = "skinCoveredByTwin";

QAccessibleInterface *coveredLabelFactory(const QString &className, QObject *object)
{
    // Returning null lets Qt go on to its other factories, so unmarked labels keep their normal
    // interface.
    if (className != QLatin1String("QLabel") || !CoveredLabelAccessible::isCovered(object))
        return nullptr;
    return new CoveredLabelAccessible(static_cast<QLabel *>(object));
}

} // namespace

CoveredLabelAccessible::CoveredLabelAccessible(QLabel *label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{
}

QString CoveredLabelAccessible::text(QAccessible::Text) const
{
    return {};
}

QAccessible::State CoveredLabelAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    s.focusable = false;
    return s;
}

void CoveredLabelAccessible::installFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(coveredLabelFactory);
}

void CoveredLabelAccessible::markCovered(QLabel *label)
{
    installFactory();
    // Interfaces are cached per object: one made before the label was
    // covered would keep reading the caption.
    if (QAccessibleInterface *earlier = QAccessible::queryAccessibleInterface(label)) {
        // Dropping the cached interface makes the next query run the factory again, which by then
        // finds the property set. One that is already of this class stays.
        if (!dynamic_cast<CoveredLabelAccessible *>(earlier))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
    }
    label->setProperty(coveredProperty, true);
}

bool CoveredLabelAccessible::isCovered(const QObject *object)
{
    return object && object->property(coveredProperty).toBool();
}
