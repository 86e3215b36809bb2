#include "RecordingUi.h"

namespace qslsync {

QStringList RecordingUi::messageTexts() const {
    QStringList texts;
    for (const Message& message : messages)
        texts.append(message.text);
    return texts;
}

void RecordingUi::showMessage(MessageIcon icon, const QString& text) {
    messages.append({icon, text});
    if (onMessage)
        onMessage(messages.last());
}

} // namespace qslsync
