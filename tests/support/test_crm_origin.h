#pragma once

#include <QUrl>

namespace mivo::testing {

// Points the build's CRM origin at a test server; only in programs linking test_crm_origin.cpp.
void overrideCrmOrigin(const QUrl& origin);

} // namespace mivo::testing
