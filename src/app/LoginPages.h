#pragma once

#include <QUrl>

namespace qslsync {

struct HostConfig;
struct ServiceSettings;

// The services' web login pages with the current log's account. The user name and password are
// percent-encoded query values, so no character of theirs can end or extend the address.
// Throws Error when the service's base address in the settings is malformed.
QUrl LotwLoginPage(const ServiceSettings& services, const HostConfig& config);
QUrl EqslLoginPage(const ServiceSettings& services, const HostConfig& config);

} // namespace qslsync
