#pragma once

#include <QAccessibleWidget>

class QLabel;

// What assistive technology sees of a plain label that a skinned twin covers:
// an invisible, nameless static text, so a screen reader reads the caption
// once, from the twin.
class CoveredLabelAccessible : public QAccessibleWidget
{
public:
    explicit CoveredLabelAccessible(QLabel *label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // Registers the factory that hands this interface out for covered
    // labels. Safe to call more than once.
    static void installFactory();

    // Marks the label as covered and drops any interface made for it
    // earlier, so the next query gets this one.
    static void markCovered(QLabel *label);
    static bool isCovered(const QObject *object);
};
