/*
 * Builds an escaped copy of the text in one pass and hands it to the sender whole.
 */
#include "output/send_text.h"

namespace qelvan {

QString escapeForSending(QStringView text) {
    static const QString kSpecials = QStringLiteral("+^%~(){}");
    QString out;
    // A lower bound: each special character adds two, so "a+" becomes "a{+}".
    out.reserve(text.size());
    for (QChar c : text) {
        if (kSpecials.contains(c)) {
            out += QLatin1Char('{');
            out += c;
            out += QLatin1Char('}');
        } else {
            out += c;
        }
    }
    return out;
}

void sendText(KeystrokeSender& sender, QStringView text) {
    sender.send(escapeForSending(text));
}

}  // namespace qelvan
