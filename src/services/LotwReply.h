#pragma once

#include <QString>

namespace qslsync {

// What LoTW said about an uploaded file.
struct LotwVerdict {
    bool accepted = false;
    // LoTW's reason when the file was not accepted, as plain text; empty when accepted.
    QString reason;
};

// LoTW states its verdict in the comments "<!-- .UPL. accepted -->" or "<!-- .UPL. rejected -->",
// with the reason in "<!-- .UPLMESSAGE. ... -->"; a rejected page may carry the same heading as
// an accepted one. So that comment decides, and only a reply without one is taken as accepted
// by its heading "Logbook File Upload". The reason is the message comment, else the reply's
// first lines without markup; the password, should the page echo it, is masked.
LotwVerdict JudgeLotwReply(const QString& reply, const QString& password);

} // namespace qslsync
