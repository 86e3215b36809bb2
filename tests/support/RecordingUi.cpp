#include "RecordingUi.h"

#include "core/WaitPoint.h"

namespace qslsync {

QStringList RecordingUi::messageTexts() const {
    QStringList texts;
    for (const Message& message : messages)
        texts.append(message.text);
    return texts;
}

void RecordingUi::showMessage(MessageIcon icon, const QString& text) {
    // As the window does: a box waits for the user.
    BeforeWaiting();
    messages.append({icon, text});
    if (onMessage)
        onMessage(messages.last());
}

} // namespace qslsync
