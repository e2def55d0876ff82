#include "kit/widgets/ProgramInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

QEvent::Type announcementType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

void announceProgramInput(QWidget *view)
{
    if (!view)
        return;
    // Sent, not posted: the announcement is seen before the input it
    // announces can reach the page.
    QEvent event(announcementType());
    QCoreApplication::sendEvent(view, &event);
}

bool isProgramInputAnnouncement(const QEvent *event)
{
    return event && event->type() == announcementType();
}
