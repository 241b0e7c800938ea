// The real-time service's calls over the system bus, and the sandbox portal's over the session bus.
// libdbus is not linked: its header gives the
// types alone and the few functions are bound by name the first time a thread asks, so a game
// that never asks maps nothing of it.
#include "platform/dbus/SystemRealtimeKit.h"

#include <dbus/dbus.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "platform/libs/SystemLibrary.h"

namespace platform {
namespace {

constexpr const char* kDbusLibrary = "libdbus-1.so.3";
// A service that takes longer than this to answer is given up: the thread that asks is the one
// that must start playing (the server holds its first buffer meanwhile). Its grant checks may take
// a second on a busy machine.
constexpr int kReplyMillis = 2000;

struct DbusApi {
    void (*errorInit)(DBusError*);
    void (*errorFree)(DBusError*);
    dbus_bool_t (*errorIsSet)(const DBusError*);
    DBusConnection* (*busGetPrivate)(DBusBusType, DBusError*);
    void (*setExitOnDisconnect)(DBusConnection*, dbus_bool_t);
    void (*connectionClose)(DBusConnection*);
    void (*connectionUnref)(DBusConnection*);
    DBusMessage* (*newMethodCall)(const char*, const char*, const char*, const char*);
    dbus_bool_t (*appendArgs)(DBusMessage*, int, ...);
    DBusMessage* (*sendWithReplyAndBlock)(DBusConnection*, DBusMessage*, int, DBusError*);
    void (*messageUnref)(DBusMessage*);
    dbus_bool_t (*iterInit)(DBusMessage*, DBusMessageIter*);
    int (*iterArgType)(DBusMessageIter*);
    void (*iterRecurse)(DBusMessageIter*, DBusMessageIter*);
    void (*iterGetBasic)(DBusMessageIter*, void*);
};

const DbusApi* dbusApi(std::string* why) {
    return bindOnce<DbusApi>(why, [](DbusApi& api, std::string* w) {
        return bindSystemLibrary(kDbusLibrary, api, w, [w](void* h, DbusApi& b) {
            return bindSymbol(h, "dbus_error_init", b.errorInit, w) && bindSymbol(h, "dbus_error_free", b.errorFree, w) &&
                   bindSymbol(h, "dbus_error_is_set", b.errorIsSet, w) &&
                   bindSymbol(h, "dbus_bus_get_private", b.busGetPrivate, w) &&
                   bindSymbol(h, "dbus_connection_set_exit_on_disconnect", b.setExitOnDisconnect, w) &&
                   bindSymbol(h, "dbus_connection_close", b.connectionClose, w) &&
                   bindSymbol(h, "dbus_connection_unref", b.connectionUnref, w) &&
                   bindSymbol(h, "dbus_message_new_method_call", b.newMethodCall, w) &&
                   bindSymbol(h, "dbus_message_append_args", b.appendArgs, w) &&
                   bindSymbol(h, "dbus_connection_send_with_reply_and_block", b.sendWithReplyAndBlock, w) &&
                   bindSymbol(h, "dbus_message_unref", b.messageUnref, w) &&
                   bindSymbol(h, "dbus_message_iter_init", b.iterInit, w) &&
                   bindSymbol(h, "dbus_message_iter_get_arg_type", b.iterArgType, w) &&
                   bindSymbol(h, "dbus_message_iter_recurse", b.iterRecurse, w) &&
                   bindSymbol(h, "dbus_message_iter_get_basic", b.iterGetBasic, w);
        });
    });
}

// Where a service answers and how its calls name a thread: the portal's take the process too.
struct ServiceAddress {
    DBusBusType bus;
    const char* name;
    const char* path;
    const char* interface;
    const char* realtimeCall;
    const char* niceCall;
    bool withProcess;
    const char* grantor;
};

constexpr ServiceAddress kSystemService = {DBUS_BUS_SYSTEM, kRealtimeKitService, kRealtimeKitPath,
                                           kRealtimeKitService, "MakeThreadRealtime", "MakeThreadHighPriority",
                                           false, "the system's real-time service"};
constexpr ServiceAddress kPortal = {DBUS_BUS_SESSION, kPortalService, kPortalPath, kPortalRealtime,
                                    "MakeThreadRealtimeWithPID", "MakeThreadHighPriorityWithPID", true,
                                    "the desktop portal's real-time service"};

class ServiceBus : public RealtimeKitBus {
public:
    ServiceBus(const DbusApi& api, DBusConnection* connection, const ServiceAddress& address)
        : api_(api), connection_(connection), address_(address) {}
    ~ServiceBus() override {
        api_.connectionClose(connection_);
        api_.connectionUnref(connection_);
    }

    bool property(const char* name, int64_t& value) override {
        DBusMessage* call =
            api_.newMethodCall(address_.name, address_.path, "org.freedesktop.DBus.Properties", "Get");
        if (!call) return false;
        const char* interface = address_.interface;
        bool ok = false;
        if (api_.appendArgs(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            std::string why;
            if (DBusMessage* reply = send(call, why)) {
                ok = readInteger(reply, value);
                api_.messageUnref(reply);
            }
        }
        api_.messageUnref(call);
        return ok;
    }

    bool makeThreadRealtime(uint64_t tid, uint32_t priority, std::string& why) override {
        dbus_uint32_t asked = priority;
        return callForThread(address_.realtimeCall, tid, DBUS_TYPE_UINT32, &asked, why);
    }

    bool makeThreadHighPriority(uint64_t tid, int32_t nice, std::string& why) override {
        dbus_int32_t level = nice;
        return callForThread(address_.niceCall, tid, DBUS_TYPE_INT32, &level, why);
    }

    const char* grantor() const override { return address_.grantor; }

private:
    // `method` for thread `tid` (and this process, where the service asks it) with one more
    // argument of `type` at `value`.
    bool callForThread(const char* method, uint64_t tid, int type, const void* value, std::string& why) {
        DBusMessage* call = api_.newMethodCall(address_.name, address_.path, address_.interface, method);
        if (!call) return false;
        dbus_uint64_t process = static_cast<dbus_uint64_t>(::getpid());
        dbus_uint64_t thread = tid;
        const bool appended =
            address_.withProcess
                ? api_.appendArgs(call, DBUS_TYPE_UINT64, &process, DBUS_TYPE_UINT64, &thread, type, value,
                                  DBUS_TYPE_INVALID)
                : api_.appendArgs(call, DBUS_TYPE_UINT64, &thread, type, value, DBUS_TYPE_INVALID);
        return callAndFree(call, appended, why);
    }

    DBusMessage* send(DBusMessage* call, std::string& why) {
        DBusError error;
        api_.errorInit(&error);
        DBusMessage* reply = api_.sendWithReplyAndBlock(connection_, call, kReplyMillis, &error);
        if (api_.errorIsSet(&error)) {
            why = std::string(error.name ? error.name : "") + ": " +
                  (error.message ? error.message : "the real-time service refused");
            api_.errorFree(&error);
        }
        return reply;
    }

    bool callAndFree(DBusMessage* call, bool appended, std::string& why) {
        DBusMessage* reply = appended ? send(call, why) : nullptr;
        if (reply) api_.messageUnref(reply);
        api_.messageUnref(call);
        return reply != nullptr;
    }

    // The properties are variants holding a 32-bit or a 64-bit integer.
    bool readInteger(DBusMessage* reply, int64_t& value) {
        DBusMessageIter outer, inner;
        if (!api_.iterInit(reply, &outer) || api_.iterArgType(&outer) != DBUS_TYPE_VARIANT) return false;
        api_.iterRecurse(&outer, &inner);
        switch (api_.iterArgType(&inner)) {
            case DBUS_TYPE_INT32: {
                dbus_int32_t v = 0;
                api_.iterGetBasic(&inner, &v);
                value = v;
                return true;
            }
            case DBUS_TYPE_INT64: {
                dbus_int64_t v = 0;
                api_.iterGetBasic(&inner, &v);
                value = v;
                return true;
            }
            default:
                return false;
        }
    }

    const DbusApi& api_;
    DBusConnection* connection_;
    const ServiceAddress& address_;
};

std::unique_ptr<RealtimeKitBus> connectService(const ServiceAddress& address, std::string* why) {
    const DbusApi* api = dbusApi(why);
    if (!api) return nullptr;
    DBusError error;
    api->errorInit(&error);
    DBusConnection* connection = api->busGetPrivate(address.bus, &error);
    if (!connection) {
        if (why) *why = error.message ? error.message : "no bus";
        api->errorFree(&error);
        return nullptr;
    }
    // A bus that goes away must not end the game.
    api->setExitOnDisconnect(connection, FALSE);
    return std::make_unique<ServiceBus>(*api, connection, address);
}

bool raiseThrough(std::unique_ptr<RealtimeKitBus> bus, int priority, std::string& how) {
    if (!bus) return false;
    std::string why;
    const uint64_t tid = static_cast<uint64_t>(::syscall(SYS_gettid));
    return askRealtimeKit(*bus, tid, priority, &setProcessRunTimeLimit, how, why);
}

}  // namespace

std::unique_ptr<RealtimeKitBus> connectSystemRealtimeKit(std::string* why) { return connectService(kSystemService, why); }

std::unique_ptr<RealtimeKitBus> connectPortalRealtime(std::string* why) { return connectService(kPortal, why); }

bool raiseThroughSystemRealtimeKit(int priority, std::string& how) {
    return raiseThrough(connectSystemRealtimeKit(nullptr), priority, how);
}

RealtimeService realtimeServiceFor(const std::string& root) {
    return ::access((root + "/.flatpak-info").c_str(), F_OK) == 0 ? RealtimeService::portal : RealtimeService::system;
}

bool raiseThroughDesktopRealtime(int priority, std::string& how) {
    // Inside a sandbox the system bus is out of reach or names threads by ids the service cannot
    // see; the portal asks it on the program's behalf.
    if (realtimeServiceFor("") == RealtimeService::portal)
        return raiseThrough(connectPortalRealtime(nullptr), priority, how);
    return raiseThroughSystemRealtimeKit(priority, how);
}

}  // namespace platform
