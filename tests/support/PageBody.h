#pragma once

#include "webforms/PageDocument.h"
#include "webforms/PageScripts.h"

#include <QJsonObject>
#include <QWebEngineScript>

#include <functional>

// The body's outerHTML and innerHTML of the page the document follows, read
// together by the program's body script in the isolated world. ok false: no
// HTML document, or no answer in time.
inline void readBodyHtml(PageDocument *document,
                         std::function<void(bool ok, const QString &outerHtml, const QString &innerHtml)> callback)
{
    const QJsonObject values{{QLatin1StringView("outer"), true}, {QLatin1StringView("inner"), true}};
    document->runScript(pageScriptCall("read-body", values), QWebEngineScript::ApplicationWorld,
                        [callback = std::move(callback)](bool answered, const QVariant &result) {
                            const QVariantList texts = result.toList();
                            if (answered && result.typeId() == QMetaType::QVariantList && texts.size() == 2)
                                callback(true, texts.at(0).toString(), texts.at(1).toString());
                            else
                                callback(false, {}, {});
                        });
}
