// The value exports' one answer buffer.
#pragma once

// Frees the text the last omdll_GetValueAsString answered (omdll_ShutDown).
void FreeValueText();
