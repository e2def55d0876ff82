#include "webforms/PageDocument.h"

#include "webforms/MessageBoxRule.h"
#include "webforms/PageScripts.h"

#include <QJsonObject>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <utility>

// Keeps the view rather than its present page, so a page put into the view later is the one the
// next call works on.
PageDocument::PageDocument(QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
}

// Bound to this one page, whichever view shows it, if any.
PageDocument::PageDocument(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{
}

// Asked anew for each script rather than stored. It can return null, which runScript tests before
// using the page.
QWebEnginePage *PageDocument::currentPage() const
{
    if (m_view)
        return m_view->page();
    return m_page;
}

// Runs in the application's isolated world, whose global variables the page's own scripts cannot
// see. The insertion record is such a variable, so the scripts that write, announce and undo it
// must all use this same world.
void PageDocument::runScript(const QString &script, std::function<void(bool, const QVariant &)> callback)
{
    runScript(script, QWebEngineScript::ApplicationWorld, std::move(callback));
}

// Calls back at most once and not before this function has returned. The callback gets false when
// there is no page or the time ran out; a script that returned null still counts as answered, so
// callers must check the result's type too. If this object is destroyed first, the callback is not
// called. A timeout drops only the answer: the script may still run and change the page
// afterwards.
void PageDocument::runScript(const QString &script, quint32 worldId,
                             std::function<void(bool, const QVariant &)> callback)
{
    // Whichever comes first, the answer or the timeout, is delivered; the
    // other finds the callback gone.
    auto pending = std::make_shared<std::function<void(bool, const QVariant &)>>(std::move(callback));
    // Copied into both the timer and the engine's callback; the copies share one pending function,
    // which is how the later of the two notices that it has been used.
    auto deliver = [pending](bool answered, const QVariant &result) {
        if (!*pending)
            return;
        // Emptied before the call, not after it: a callback that opens a modal box runs a nested
        // event loop, in which the timeout could otherwise fire and deliver a second time.
        const auto callback = std::exchange(*pending, nullptr);
        callback(answered, result);
    };

    QWebEnginePage *page = currentPage();
    if (!page || page->url().isEmpty()) {
        // Nothing loaded: no document. Still answered later, like any call.
        QMetaObject::invokeMethod(this, [deliver] { deliver(false, {}); }, Qt::QueuedConnection);
        return;
    }
    // Covers a page that does not answer in time. The timer is not stopped when an answer arrives;
    // it fires later and finds the callback gone.
    QTimer::singleShot(m_answerTimeout, this, [deliver] { deliver(false, {}); });
    // The engine may call back after this object has been destroyed, and its callback has no
    // context object to cancel it, so the pointer is tested there before anything is queued.
    const QPointer<PageDocument> self(this);
    page->runJavaScript(script, worldId, [self, deliver](const QVariant &result) {
        // Handled from the event loop rather than inside the engine's
        // callback, since the caller may open a modal message box.
        if (self)
            QMetaObject::invokeMethod(self, [deliver, result] { deliver(true, result); }, Qt::QueuedConnection);
    });
}

void PageDocument::readBodyForScan(ScanCallback callback, quint64 announceRun)
{
    const QJsonObject values{{QLatin1StringView("announceRun"), static_cast<qint64>(announceRun)}};
    const QString script = pageScriptCall("scan-text", values);
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2
            || parts.at(0).typeId() != QMetaType::QString) {
            callback(false, {});
            return;
        }
        ScanText text;
        text.outerHtml = parts.at(0).toString();
        bool isNumber = false;
        const qsizetype start = parts.at(1).toLongLong(&isNumber);
        const qsizetype endTagLength = 7; // "</body>"
        if (isNumber && start >= 0 && start + endTagLength <= text.outerHtml.size()) {
            text.innerStart = start;
            text.innerLength = text.outerHtml.size() - start - endTagLength;
        }
        callback(true, text);
    });
}

void PageDocument::readShownText(ShownCallback callback)
{
    const QString script = pageScriptCall("shown-text", {});
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2
            || parts.at(0).typeId() != QMetaType::QString) {
            callback(false, {}, {});
            return;
        }
        callback(true, parts.at(0).toString(), parts.at(1).toStringList());
    });
}

void PageDocument::insertIntoComposer(const QString &value, std::function<void(bool)> callback)
{
    const QJsonObject values{{QLatin1StringView("value"), value}};
    const QString script = pageScriptCall("composer", values);
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        callback(answered && result.typeId() == QMetaType::Bool && result.toBool());
    });
}

void PageDocument::readBodyInnerHtml(HtmlCallback callback)
{
    const QJsonObject values{{QLatin1StringView("outer"), false}, {QLatin1StringView("inner"), true}};
    const QString script = pageScriptCall("read-body", values);
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList texts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || texts.size() != 2) {
            callback(false, {});
            return;
        }
        callback(true, texts.at(1).toString());
    });
}

void PageDocument::setFormElementValue(int formIndex, int elementIndex, const QString &value,
                                       std::function<void(bool)> callback)
{
    if (formIndex < 0 || elementIndex < 0) {
        QMetaObject::invokeMethod(this, [callback = std::move(callback)] { callback(false); }, Qt::QueuedConnection);
        return;
    }
    const QJsonObject values{{QLatin1StringView("formIndex"), formIndex},
                             {QLatin1StringView("elementIndex"), elementIndex},
                             {QLatin1StringView("value"), value}};
    runScript(pageScriptCall("set-value", values),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  callback(answered && result.typeId() == QMetaType::Bool && result.toBool());
              });
}

void PageDocument::readFocusTarget(quint64 check, FocusCallback callback)
{
    const QJsonObject values{{QLatin1StringView("check"), static_cast<qint64>(check)}};
    const QString script = pageScriptCall("focus-target", values);
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2) {
            callback(false, false, {});
            return;
        }
        callback(true, parts.at(0).toBool(), parts.at(1).toString());
    });
}

void PageDocument::typeIntoCheckedField(quint64 check, const QString &text, TypeCallback callback)
{
    const QJsonObject values{{QLatin1StringView("check"), static_cast<qint64>(check)},
                             {QLatin1StringView("text"), text}};
    runScript(pageScriptCall("type-into-checked-field", values),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  const QString outcome = answered ? result.toString() : QString();
                  if (outcome == QLatin1StringView("typed"))
                      callback(TypeOutcome::Typed);
                  else if (outcome == QLatin1StringView("moved"))
                      callback(TypeOutcome::FocusMoved);
                  else
                      callback(TypeOutcome::NotTyped);
              });
}

void PageDocument::insertIntoMessageBox(quint64 run, const QString &value, const QString &inspectFunction,
                                        QuickInsertCallback callback)
{
    static const QJsonObject rule = MessageBoxRule::asJson();
    const QJsonObject values{{QLatin1StringView("run"), static_cast<qint64>(run)},
                             {QLatin1StringView("value"), value},
                             {QLatin1StringView("rule"), rule}};
    runScript(pageScriptCall("insert-into-message-box", values, inspectFunction),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  QuickInsert insert;
                  const QVariantList parts = result.toList();
                  if (!answered || result.typeId() != QMetaType::QVariantList || parts.isEmpty()) {
                      insert.outcome = QuickInsert::NoDocument;
                  } else if (parts.size() == 4 && parts.at(0).toString() == QLatin1StringView("set")) {
                      insert.outcome = QuickInsert::Found;
                      insert.formIndex = parts.at(1).toInt();
                      insert.elementIndex = parts.at(2).toInt();
                      insert.shape = parts.at(3).toString();
                  } else {
                      insert.outcome = parts.at(0).toString() == QLatin1StringView("none") ? QuickInsert::NotFound
                                                                                           : QuickInsert::Unsure;
                  }
                  callback(insert);
              });
}


void PageDocument::undoInsert(quint64 run)
{
    const QJsonObject values{{QLatin1StringView("run"), static_cast<qint64>(run)}};
    runScript(pageScriptCall("undo-insert", values), [](bool, const QVariant &) {});
}

void PageDocument::insertIntoFocusedTextArea(const QString &text, InsertCallback callback)
{
    const QJsonObject values{{QLatin1StringView("text"), text}};
    runScript(pageScriptCall("insert-into-text-area", values),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  if (!answered)
                      callback(InsertOutcome::NoAnswer);
                  else if (result.toString() == QLatin1StringView("inserted"))
                      callback(InsertOutcome::Inserted);
                  else
                      callback(InsertOutcome::Elsewhere);
              });
}
