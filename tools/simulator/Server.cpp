/*
 * Connects httplib to SimulatorState. Control paths under /_sim/ read or change the state. Every
 * other request is turned into a ServiceRequest and answered by the state, then optionally delayed
 * and sent with a simulated fault. A pre-routing handler hides multipart content types from
 * httplib, and toServiceRequest restores them and splits the raw body itself. The same handler
 * serves every path for GET, POST, PUT and DELETE.
 */
#include "Server.h"

#include <QJsonDocument>
#include <chrono>
#include <memory>
#include <thread>

namespace simulator {

namespace {

// httplib splits multipart bodies itself and drops what its parser does not know (a bare
// part name such as name=file) together with the raw bytes. The simulator must record what
// the client really sent, so the content type is hidden from httplib before it reads the body
// and put back when the request is recorded.
constexpr const char* originalContentType = "X-Simulator-Original-Content-Type";

bool isMultipart(const std::string& contentType) {
    return QByteArray::fromStdString(contentType)
        .trimmed()
        .toLower()
        .startsWith("multipart/form-data");
}

ServiceRequest toServiceRequest(const httplib::Request& req) {
    ServiceRequest request;
    request.method = QByteArray::fromStdString(req.method);
    request.path = QString::fromStdString(req.path);
    request.target = QByteArray::fromStdString(req.target);
    for (const auto& [key, value] : req.params)
        request.query.append({QString::fromStdString(key), QString::fromStdString(value)});
    for (const auto& [key, value] : req.headers) {
        QByteArray name = QByteArray::fromStdString(key);
        // httplib adds the socket's addresses as headers of its own; they were not sent.
        static const QList<QByteArray> notSent{"remote_addr", "remote_port", "local_addr",
                                               "local_port",
                                               QByteArray(originalContentType).toLower()};
        // The hiding header is dropped too, so recorded headers hold only what the client sent.
        if (notSent.contains(name.toLower()))
            continue;
        QByteArray headerValue = QByteArray::fromStdString(value);
        // The restored multipart type replaces the octet-stream placeholder set by the pre-routing
        // handler.
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
            req.has_header(originalContentType))
            headerValue = QByteArray::fromStdString(req.get_header_value(originalContentType));
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            request.contentType = headerValue;
        request.headers.append({name, headerValue});
    }
    request.body = QByteArray::fromStdString(req.body);
    // Parts are split only for multipart bodies; a missing boundary gives no parts.
    if (isMultipart(request.contentType.toStdString()))
        request.parts = ParseFormParts(request.body, BoundaryOf(request.contentType));
    return request;
}

void sendJson(httplib::Response& res, const QJsonDocument& document) {
    res.set_content(document.toJson().toStdString(), "application/json");
}

// For requests and received LoTW QSOs, DELETE clears first and then returns the now empty list,
// and any other method just reads. For the configuration, POST merges top-level sections, PUT
// replaces the whole object, and other methods read it. Unknown control paths get 404 with no
// body.
void control(const httplib::Request& req, httplib::Response& res, SimulatorState& state) {
    if (req.path == "/_sim/requests") {
        if (req.method == "DELETE")
            state.clearRequests();
        sendJson(res, QJsonDocument(state.requests()));
        return;
    }
    if (req.path == "/_sim/lotw/received") {
        if (req.method == "DELETE")
            state.clearLotwReceived();
        sendJson(res, QJsonDocument(state.lotwReceived()));
        return;
    }
    if (req.path == "/_sim/config") {
        if (req.method == "POST" || req.method == "PUT") {
            QJsonParseError error;
            const QJsonDocument document =
                QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
            // A body that parses but is not an object, such as an array, is refused as well.
            if (!document.isObject()) {
                res.status = 400;
                res.set_content("The configuration must be a JSON object: " +
                                    error.errorString().toStdString(),
                                "text/plain");
                return;
            }
            if (req.method == "POST")
                state.mergeConfig(document.object());
            else
                state.replaceConfig(document.object());
        }
        sendJson(res, QJsonDocument(state.config()));
        return;
    }
    res.status = 404;
}

void waitFor(int delayMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    // Sleeps in 20 ms steps until the steady-clock deadline, so the wait may run over by up to one
    // step.
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void respond(httplib::Response& res, const Outcome& outcome) {
    const Reply& reply = outcome.reply;
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        res.set_header(name.toStdString(), value.toStdString());
    const std::string contentType = reply.contentType.toStdString();
    auto body = std::make_shared<std::string>(reply.body.toStdString());
    auto sent = std::make_shared<bool>(false);
    // Half of the body, then the connection goes down; the provider's `false` makes httplib
    // close it.
    const auto halfThenClose = [body, sent](httplib::DataSink& sink) {
        // The shared `sent` flag makes the second call return false. For an 11-byte body, 5 bytes
        // go out.
        if (*sent)
            return false;
        *sent = true;
        sink.write(body->data(), body->size() / 2);
        return true;
    };
    // cutShort declares the full Content-Length and then sends half, so the client gets a short
    // body. closeMidBody uses chunked encoding and closes before the final chunk. cutShort wins
    // when both are set.
    if (outcome.fault.cutShort)
        res.set_content_provider(body->size(), contentType,
                                 [halfThenClose](size_t, size_t, httplib::DataSink& sink) {
                                     return halfThenClose(sink);
                                 });
    else if (outcome.fault.closeMidBody)
        res.set_chunked_content_provider(
            contentType,
            [halfThenClose](size_t, httplib::DataSink& sink) { return halfThenClose(sink); });
    else
        res.set_content(*body, contentType);
}

} // namespace

void InstallRoutes(httplib::Server& server, SimulatorState& state) {
    // Runs before httplib reads the body, which is why swapping the header here keeps the raw
    // multipart bytes in req.body.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The request object is the server's own, mutable one; only the handler API is const.
        auto& request = const_cast<httplib::Request&>(req);
        const auto type = request.headers.find("Content-Type");
        if (type != request.headers.end() && isMultipart(type->second)) {
            const std::string original = type->second;
            request.headers.erase(type);
            request.headers.emplace("Content-Type", "application/octet-stream");
            request.headers.emplace(originalContentType, original);
        }
        // Unhandled lets normal routing go on to the handlers below.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto handler = [&state](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/_sim/", 0) == 0) {
            control(req, res, state);
            return;
        }
        // The state is updated and the request recorded before any delay, so the delay only holds
        // back the response.
        const Outcome outcome = state.handle(toServiceRequest(req));
        if (outcome.fault.delayMs > 0)
            waitFor(outcome.fault.delayMs);
        respond(res, outcome);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
}

} // namespace simulator
