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
#include <thread>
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
    // Waits for an opening started in the background.
    bool Open(AudioOutput output = AudioOutput::Auto);
    // Starts opening the output on a thread of its own (opening a sound
    // device takes milliseconds), unless it is open or opening already. The
    // first use of the output waits for it.
    void OpenInBackground(AudioOutput output = AudioOutput::Auto);
    // Open, or opening in the background: asks nothing of the output.
    bool Requested() const { return context != nullptr || opening.joinable(); }
    bool IsOpen()
    {
        Settle();
        return context != nullptr;
    }
    bool IsLoopback()
    {
        Settle();
        return loopback;
    }
    int SampleRate()
    {
        Settle();
        return sampleRate;
    }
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
    // Whether mixing would change anything: a source may be playing (its
    // playback time must move on), or the mix is being captured. Asks the
    // output only about sources that were started.
    bool NeedsMixing();
    // Sample frames mixed since the program started, captured or not.
    size_t MixedFrames() const { return mixedFrames; }
    void SetCapture(bool on);
    bool Capturing() const { return capturing; }
    const std::vector<float>& Captured() const { return captured; }
    void ClearCaptured() { captured.clear(); }

    // Sources and clips tell the device they exist, so that a clip that goes
    // away is taken off every source still holding it, and Close can reach both.
    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    // A source that starts playing says so; it is let go once it stops.
    void SourceStarted(AudioSource* source);
    void AddClip(AudioClip* clip);
    void RemoveClip(AudioClip* clip);
    void DetachClip(const AudioClip* clip);

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    AudioDevice() = default;
    ~AudioDevice();
    // Where the opening thread leaves what it found.
    struct Opened {
        void* device = nullptr;
        void* context = nullptr;
        bool loopback = false;
        bool triedDevice = false;
        int sampleRate = 0;
    };
    static Opened OpenOutput(AudioOutput output);
    static bool OpenDevice(Opened& out);
    static bool OpenLoopback(Opened& out);
    // Takes over what an opening found (joining its thread, if there is one)
    // and logs.
    void Finish(const Opened& found, AudioOutput output);
    void Settle()
    {
        if (opening.joinable())
            Finish(openingResult, openingOutput);
    }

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
    std::vector<AudioSource*> started; // may be playing
    std::vector<AudioClip*> clips;
    size_t mixedFrames = 0;
    // The background opening: its thread, what it asks for and what it found.
    std::thread opening;
    AudioOutput openingOutput = AudioOutput::Auto;
    Opened openingResult;
};

} // namespace engine
