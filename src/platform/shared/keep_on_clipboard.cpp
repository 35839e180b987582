/*
 * Replaces the clipboard's content with the text, or does nothing where no QGuiApplication exists.
 */
#include "platform/shared/keep_on_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qelvan {

void keepOnClipboard(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::clipboard()->setText(text);
}

}  // namespace qelvan
