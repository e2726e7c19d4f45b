#pragma once
// The browser's OpenAL has none of the desktop library's extensions: no
// loopback mixing, no device pause. It says so through alcIsExtensionPresent,
// so the code never takes those paths; the declarations below only let the
// same code compile, and each does nothing.
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_SHORT_SOFT 0x1402
#define ALC_FLOAT_SOFT 0x1406
#define ALC_MONO_SOFT 0x1500
#define ALC_STEREO_SOFT 0x1501
#define ALC_HRTF_SOFT 0x1992
#define ALC_OUTPUT_LIMITER_SOFT 0x199A

inline ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar*)
{
    return nullptr;
}
inline ALCboolean alcIsRenderFormatSupportedSOFT(ALCdevice*, ALCsizei, ALCenum, ALCenum)
{
    return ALC_FALSE;
}
inline void alcRenderSamplesSOFT(ALCdevice*, ALCvoid*, ALCsizei) {}
inline void alcDevicePauseSOFT(ALCdevice*) {}
inline void alcDeviceResumeSOFT(ALCdevice*) {}
