// The program's identity to the desktop, held for the backend that starts after it is set.
#include "platform/AppIdentity.h"

namespace platform {
namespace {

AppIdentity& held() {
    static AppIdentity identity;
    return identity;
}

}  // namespace

void setAppIdentity(const AppIdentity& identity) { held() = identity; }

const AppIdentity& appIdentity() { return held(); }

}  // namespace platform
