// The processor record the pixel routines consult once to choose their MMX or plain forms.
#pragma once

#include <cstdint>

class CCpuInfo {
public:
    // The checks the detection runs; replaceable so a failing probe can be shown.
    struct Probes {
        // Runs CPUID of the leaf; false when the processor cannot answer it.
        bool (*cpuid)(uint32_t leaf, uint32_t* edx);
        // Runs one MMX instruction; false when it faults.
        bool (*runMmx)();
    };

    // The process-wide record, detected on the first call.
    static CCpuInfo& Instance();
    // True when MMX is reported and runs, unless plain routines are forced.
    bool HasMMX() const { return m_MmxUsable != 0 && !s_ForcePlain; }
    // True when the processor and the system run AVX2, unless plain routines are forced.
    bool HasAVX2() const { return m_Avx2Usable != 0 && !s_ForcePlain; }

    // Forces the plain routines (HasMMX answers false) so both routine families can be compared.
    // Registries choose when they are built, so set it before they are. The environment variable
    // OMBRISK_PLAIN_ROUTINES=1 sets it for a whole run.
    static void ForcePlainRoutines(bool force) { s_ForcePlain = force; }
    static bool PlainRoutinesForced() { return s_ForcePlain; }

    // The detection with the given probes: MMX is usable when leaf 0 answers, leaf 1 reports MMX
    // (EDX bit 23) and the MMX instruction runs.
    static bool DetectMmx(const Probes& probes);
    static Probes DefaultProbes();

private:
    CCpuInfo();
    uint8_t m_MmxUsable = 0;
    uint8_t m_Avx2Usable = 0;
    static bool s_ForcePlain;
};
