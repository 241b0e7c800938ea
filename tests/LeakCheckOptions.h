// The leak checker's options every test process runs with (a sanitizer build of the game sets the same
// in its own entry).
#pragma once

namespace pelmotest {

// The checker's runtime (GCC 12 and 13, LLVM before 17) takes a thread's dynamic TLS block that
// happens to start 16 bytes into a page for one carrying the header glibc dropped in 2.25, reads a
// start and a length from the 16 bytes before it (the heap's own chunk header) and scans that range
// at exit, where its tracer dies ("Tracer caught signal 11"). Loading the storefront library gives
// the loading thread such a block (GnuTLS, under libcurl); where it lands depends on every earlier
// allocation, so the crash came and went with the binary, the run folder's path and the settings.
// Without the interception the checker still finds those blocks: the thread's vector of them is
// reached from the thread's own TLS, which it scans.
inline constexpr char kLeakCheckOptions[] = "intercept_tls_get_addr=0";

}  // namespace pelmotest
