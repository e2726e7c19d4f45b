#pragma once
// The program's one sound output, opened once and shared by every world.
//
// It either plays through the machine's sound device, mixed by the audio
// library in real time, or mixes into memory ("loopback") when the frames
// drive it: each frame the world's AudioSystem mixes as many samples as the
// frame lasted. The loopback output keeps sources playing in time where there
// is no sound device (playback time advances, clips reach their end), and
// lets tests hear exactly what was played.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

enum class AudioOutput {
    Auto,     // the sound device, or the loopback output where there is none
    Device,   // the sound device only; nothing plays where there is none
    Loopback, // mixed into memory, in step with the frames
};

class AudioDevice {
public:
    static constexpr int LOOPBACK_RATE = 48000; // samples per second and channel
    static constexpr int CHANNELS = 2;          // the loopback output is stereo

    static AudioDevice& Get();

    // Opens the output once; later calls keep the output already open and
    // return whether one is. The log says once when there is no sound device.
    bool Open(AudioOutput output = AudioOutput::Auto);
    bool IsOpen() const { return context != nullptr; }
    bool IsLoopback() const { return loopback; }
    int SampleRate() const { return sampleRate; }
    // Counts openings, so that buffers made for an earlier output are remade.
    unsigned Generation() const { return generation; }
    // Deletes every source's and clip's data on the audio library's side and
    // closes the output. Sources and clips stay usable: they make their data
    // again on the next open.
    void Close();

    // The sound device stops mixing while the application is in the
    // background; the loopback output only mixes when frames run anyway.
    void SetPaused(bool paused);

    // Loopback only: mixes `frames` sample frames. With capture on, they are
    // kept (interleaved stereo floats); otherwise they are dropped.
    void Render(size_t frames);
    void SetCapture(bool on);
    bool Capturing() const { return capturing; }
    const std::vector<float>& Captured() const { return captured; }
    void ClearCaptured() { captured.clear(); }

    // Sources and clips tell the device they exist, so that a clip that goes
    // away is taken off every source still holding it, and Close can reach both.
    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    void AddClip(AudioClip* clip);
    void RemoveClip(AudioClip* clip);
    void DetachClip(const AudioClip* clip);

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    AudioDevice() = default;
    ~AudioDevice();
    bool OpenDevice();
    bool OpenLoopback();

    void* device = nullptr;  // ALCdevice
    void* context = nullptr; // ALCcontext
    bool loopback = false;
    bool capturing = false;
    bool toldNoDevice = false;
    bool paused = false;
    int sampleRate = 0;
    unsigned generation = 0;
    std::vector<float> captured;
    std::vector<float> scratch;
    std::vector<AudioSource*> sources;
    std::vector<AudioClip*> clips;
};

} // namespace engine
