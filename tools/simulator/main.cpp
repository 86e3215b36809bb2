// qslsync-simulator: a local HTTPS stand-in for LoTW, eQSL and Club Log.
#include "Certificates.h"
#include "Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Prints the message to standard error with the program's prefix and returns 2, so every set-up
// failure exits with 2, while a failure of the listening loop itself exits with 1.
int fail(const QString& message) {
    std::cerr << "qslsync-simulator: " << message.toStdString() << std::endl;
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Serves LoTW, eQSL and Club Log over HTTPS on 127.0.0.1 for tests and the demo.");
    parser.addHelpOption();
    // The value is read later with toInt, which yields 0 for text that is not a number, so a value
    // such as "abc" also picks a free port.
    const QCommandLineOption portOption("port", "Port to listen on; 0 chooses a free one.", "port",
                                        "0");
    const QCommandLineOption configOption("config", "JSON configuration file.", "file");
    const QCommandLineOption caOutOption(
        "ca-out", "Where to write the PEM certificate of the authority made for this run.", "file");
    const QCommandLineOption certOption("cert", "PEM certificate (chain) to serve instead.",
                                        "file");
    const QCommandLineOption keyOption("key", "PEM private key of --cert.", "file");
    parser.addOptions({portOption, configOption, caOutOption, certOption, keyOption});
    parser.process(app);

    QJsonObject config;
    // Without --config the state starts from an empty JSON object.
    if (parser.isSet(configOption)) {
        QFile file(parser.value(configOption));
        if (!file.open(QIODevice::ReadOnly))
            return fail("cannot read " + file.fileName() + ": " + file.errorString());
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Both malformed text and valid JSON whose top level is not an object, such as an array,
        // end here.
        if (!document.isObject())
            return fail(file.fileName() + " is not a JSON object: " + error.errorString());
        config = document.object();
    }

    std::unique_ptr<httplib::SSLServer> server;
    // A certificate and key from files replace the per-run authority; giving only one of them is
    // refused.
    if (parser.isSet(certOption) || parser.isSet(keyOption)) {
        if (!parser.isSet(certOption) || !parser.isSet(keyOption))
            return fail("--cert and --key go together");
        server = std::make_unique<httplib::SSLServer>(
            QFile::encodeName(parser.value(certOption)).constData(),
            QFile::encodeName(parser.value(keyOption)).constData());
    } else {
        try {
            const simulator::ServerIdentity identity = simulator::MakeServerIdentity();
            // The authority is written before the server is built, so a client can trust the
            // certificate made for this run.
            if (parser.isSet(caOutOption) &&
                !simulator::WritePem(QFile::encodeName(parser.value(caOutOption)).toStdString(),
                                     identity.authority.get()))
                return fail("cannot write " + parser.value(caOutOption));
            server = std::make_unique<httplib::SSLServer>(identity.certificate.get(),
                                                          identity.key.get());
            // The whole chain, as real services send it: a client that is given only the
            // authority (Schannel on Windows) cannot link the server's certificate to it
            // without it.
            if (server->is_valid() &&
                SSL_CTX_add1_chain_cert(server->ssl_context(), identity.authority.get()) != 1)
                return fail("the TLS set-up failed (certificate chain)");
        } catch (const std::exception& error) {
            return fail(QString::fromUtf8(error.what()));
        }
    }
    // Covers both branches, including --cert or --key files that cannot be loaded.
    if (!server->is_valid())
        return fail("the TLS set-up failed (certificate or key unusable)");

    simulator::SimulatorState state(config);
    // Routes are installed before binding, so no request can arrive while the server has no
    // handlers.
    simulator::InstallRoutes(*server, state);
    const int requestedPort = parser.value(portOption).toInt();
    // With port 0, bind_to_any_port returns the chosen port. Otherwise the boolean result of
    // bind_to_port becomes the port or -1: --port 8443 gives 8443 if bound and -1 if not.
    const int port = requestedPort == 0
                         ? server->bind_to_any_port("127.0.0.1")
                         : (server->bind_to_port("127.0.0.1", requestedPort) ? requestedPort : -1);
    if (port <= 0)
        return fail("cannot listen on 127.0.0.1 port " + parser.value(portOption));
    // std::endl flushes the line, so a process reading standard output learns the port before
    // listen_after_bind blocks.
    std::cout << "listening on " << port << std::endl;
    return server->listen_after_bind() ? 0 : 1;
}
