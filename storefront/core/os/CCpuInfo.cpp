// CPUID through the compiler's intrinsic. On x86-64 CPUID and MMX are part of the architecture,
// so neither probe can fault here; the probes stay replaceable for the detection's own checks.
#include "storefront/core/os/CCpuInfo.h"

#include <cpuid.h>

#include <cstdlib>
#include <cstring>

bool CCpuInfo::s_ForcePlain = false;

namespace {

bool RunCpuid(uint32_t leaf, uint32_t* edx) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
    *edx = d;
    return true;
}

bool RunMmxInstruction() {
    // Clear an MMX register, then leave the MMX state so later floating-point code is unharmed.
    __asm__ volatile("pxor %%mm0, %%mm0\n\temms" ::: "mm0");
    return true;
}

}  // namespace

CCpuInfo::Probes CCpuInfo::DefaultProbes() { return Probes{&RunCpuid, &RunMmxInstruction}; }

bool CCpuInfo::DetectMmx(const Probes& probes) {
    uint32_t edx = 0;
    if (!probes.cpuid || !probes.cpuid(0, &edx)) return false;
    if (!probes.cpuid(1, &edx)) return false;
    if (!(edx & (1u << 23))) return false;
    return probes.runMmx && probes.runMmx();
}

CCpuInfo::CCpuInfo() {
    const char* plain = std::getenv("OMBRISK_PLAIN_ROUTINES");
    if (plain && std::strcmp(plain, "1") == 0) s_ForcePlain = true;
    m_MmxUsable = DetectMmx(DefaultProbes()) ? 1 : 0;
    // The compiler's check covers both the instruction set and the system saving the wide registers.
    m_Avx2Usable = __builtin_cpu_supports("avx2") ? 1 : 0;
}

CCpuInfo& CCpuInfo::Instance() {
    static CCpuInfo info;
    return info;
}
