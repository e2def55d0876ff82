#pragma once

#include <QLabel>
#include <QPointer>

// The skin's own label: drawn over a plain label (its "covered" label) with
// the same place, font, caption and visibility. It paints its parent's
// background so the plain label underneath never shows through.
class SkinnedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SkinnedLabel(QWidget *parent = nullptr);

    // Makes this the twin of the plain label: copies top, left, height,
    // width, font, caption and visibility (in that order), stacks itself
    // directly above the label (under the controls that were above it) and
    // from then on follows its moves, resizes, font changes and visibility.
    void cover(QLabel *label);
    QLabel *coveredLabel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followVisibility();
    void stackAboveCovered();

    QPointer<QLabel> m_covered;
    const QObject *m_coveredObject = nullptr; // identity only, never dereferenced
};
