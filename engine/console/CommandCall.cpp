// A parsed command line and the result lines of query commands.
#include "engine/console/CommandCall.h"

#include "engine/base/Reports.h"

// The three pointers are kept as given, not copied, so their text must outlive the call.
CommandCall::CommandCall(CommandHost& host, const char* line, const char* word, const char* args)
    : host_(host), line_(line), word_(word), args_(args) {}

Outcome CommandCall::result(int value) const {
    debugPrint("Result: %d", value);
    return Outcome::Done;
}

Outcome CommandCall::result(double value) const {
    // %f prints six decimals, so 0.5 shows as "Result: 0.500000". Every result answers Done.
    debugPrint("Result: %f", value);
    return Outcome::Done;
}

Outcome CommandCall::result(const char* value) const {
    debugPrint("Result: %s", value);
    return Outcome::Done;
}
