// The mutex sits on a recursive standard mutex: the same thread may lock it again, as an
// operating-system mutex allows.
#include "storefront/core/os/CMutex.h"

#include <new>

CMutex* CMutex::Create() { return new (std::nothrow) CMutex(); }

void CMutex::Lock() { m_Handle.lock(); }

void CMutex::Unlock() { m_Handle.unlock(); }
