#include "kit/widgets/SaveReporter.h"

#include "kit/widgets/MessageBox.h"

#include <utility>

SaveReporter::SaveReporter(std::function<void(const QString &)> showStatus)
    : m_showStatus(std::move(showStatus))
{
}

void SaveReporter::saveEnded(QWidget *parent, const QString &error, const Texts &texts, bool boxAgain)
{
    switch (m_notice.saveEnded(error)) {
    case SaveFailureNotice::Show::StatusBar:
        if (!boxAgain) {
            m_showStatus(texts.notSaved);
            break;
        }
        [[fallthrough]];
    case SaveFailureNotice::Show::Box:
        showMessageBox(parent, texts.box);
        m_showStatus(texts.notSaved);
        break;
    case SaveFailureNotice::Show::SavedAgain:
        m_showStatus(texts.savedAgain);
        break;
    case SaveFailureNotice::Show::Nothing:
        break;
    }
}
