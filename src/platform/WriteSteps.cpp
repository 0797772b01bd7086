/*
 * Defines the hook NoteWriteStep calls; empty until SetWriteStepHookForTest fills it.
 */
#include "platform/WriteSteps.h"

WriteStepHook g_writeStepHook;
