#pragma once

#include "webforms/MessageBoxRule.h"
#include "webforms/PageDocument.h"
#include "webforms/PageScripts.h"

#include <QJsonDocument>
#include <QWebEngineScript>

// The message box found from the document the way the quick insertion finds
// it, without setting anything: outcome Found (its positions), NotFound,
// Unsure (only the full scan can tell) or NoDocument. For comparing the walk
// with the scan of the written-out page.
inline void findMessageBox(PageDocument *document, PageDocument::QuickInsertCallback callback)
{
    const QString script = QStringLiteral("(function (rule) { try {") + pageScript("prelude")
        + pageScript("find-message-box")
        + QStringLiteral("    return findMessageBox(rule);\n} catch (e) { return null; } })(")
        + QString::fromUtf8(QJsonDocument(MessageBoxRule::asJson()).toJson(QJsonDocument::Compact)) + u')';
    document->runScript(script, QWebEngineScript::ApplicationWorld,
                        [callback = std::move(callback)](bool answered, const QVariant &result) {
                            PageDocument::QuickInsert found;
                            const QVariantList parts = result.toList();
                            if (!answered || result.isNull()) {
                                found.outcome = PageDocument::QuickInsert::NoDocument;
                            } else if (result.typeId() == QMetaType::QVariantList && parts.size() == 2) {
                                found.formIndex = parts.at(0).toInt();
                                found.elementIndex = parts.at(1).toInt();
                                found.outcome = found.formIndex >= 0 ? PageDocument::QuickInsert::Found
                                                                     : PageDocument::QuickInsert::NotFound;
                            } else {
                                found.outcome = PageDocument::QuickInsert::Unsure;
                            }
                            callback(found);
                        });
}
