#include "game/audio/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/audio/SoundAsset.h"
#include "game/audio/SoundManagerConfig.h"
#include "game/core/ConfigHandler.h"
#include "game/core/ObjectExtensions.h"

using namespace engine;

ENGINE_DEFINE_TYPE(SoundManager, PersistentBehaviour<SoundManager>) {}

// ---------------------------------------------------------------- entry points

std::shared_ptr<SoundHandle> SoundManager::PlayOnce(const SoundAsset* soundAsset)
{
    SoundManager* manager = Instance();
    if (!manager) {
        ObjectExtensions::LogError("SoundManager.PlayOnce: there is no sound manager; the sound is not played");
        return nullptr;
    }
    if (!soundAsset) {
        ObjectExtensions::LogError("SoundManager.PlayOnce: no sound asset was given; nothing is played", manager);
        return nullptr;
    }
    return manager->PlaySound(soundAsset->SoundData());
}

std::shared_ptr<SoundHandle> SoundManager::PlayOnce(AudioClip* clip, float pitch, float volume, float fadeIn,
                                                    float fadeOut)
{
    SoundManager* manager = Instance();
    if (!manager) {
        ObjectExtensions::LogError("SoundManager.PlayOnce: there is no sound manager; the sound is not played");
        return nullptr;
    }
    return manager->PlaySound(SoundData(clip, pitch, volume, fadeIn, fadeOut, false, Vec4(-1, -1, -1, -1)));
}

float SoundManager::GetNotePitch(int noteDelta)
{
    return std::pow(NOTE_PITCH_MULT, static_cast<float>(noteDelta));
}

SoundManagerConfig* SoundManager::Config() { return ConfigHandler::FetchConfig<SoundManagerConfig>(); }

// ---------------------------------------------------------------- the pool

void SoundManager::OnCreate() { SetupSources(); }

namespace {
// Handles kept for reuse at most: the pool of sources bounds how many sounds
// play at once, callers may still hold a few more.
constexpr size_t KEPT_HANDLES = 64;
} // namespace

void SoundManager::SetupSources()
{
    m_oneShotSources.clear();
    m_spareSources.clear();
    m_nextSpare = 0;
    m_currentHandles.clear();
    m_handles.clear();
    SceneObject* container = World::Current().CreateObject("One Shots", GetObject().GetScene());
    container->GetTransform().SetParent(&GetTransform(), true);
    m_oneShotsContainer = container;
    // A missing configuration leaves the pool empty; it grows as sounds play.
    for (int i = 0;; ++i) {
        SoundManagerConfig* config = Config();
        if (!config || i >= config->baseOneShotSourceCount)
            break;
        AddNewSource();
    }
    PrepareGrowth();
}

void SoundManager::PrepareGrowth()
{
    const SoundManagerConfig* config = Config();
    if (!config)
        return;
    // Without a limit the pool grows as far as it is asked: nothing is made
    // up front beyond the base.
    const size_t base = static_cast<size_t>(std::max(config->baseOneShotSourceCount, 0));
    const size_t limit = config->upperOneShotSourceLimit > 0 ? static_cast<size_t>(config->upperOneShotSourceLimit)
                                                             : base;
    m_oneShotSources.reserve(std::max(limit, base));
    m_currentHandles.reserve(std::max(limit, base) + 1);
    m_handles.reserve(KEPT_HANDLES);
    SceneObject* container = m_oneShotsContainer.Get();
    for (size_t i = m_oneShotSources.size(); container && i < limit; ++i) {
        auto entry = std::make_shared<AudioSourceInstance>();
        entry->source = container->AddComponent<AudioSource>();
        m_spareSources.push_back(std::move(entry));
    }
    // Idle handles, each holding a sound's values (so the fade curve's keys
    // have room), complete and held by nobody: the first sounds reuse them.
    const size_t sounds = std::min(std::max(limit, base), KEPT_HANDLES);
    for (size_t i = 0; i < sounds; ++i) {
        auto handle = std::make_shared<SoundHandle>(nullptr);
        handle->data = SoundData{};
        handle->isComplete = true;
        m_handles.push_back(std::move(handle));
    }
    // The routines of that many sounds, each with a fade under way: made and
    // dropped unstarted, which runs none of them and leaves their frames in
    // the routine frames kept for reuse.
    std::vector<Routine> frames;
    frames.reserve(2 * sounds);
    for (size_t i = 0; i < sounds; ++i) {
        frames.push_back(Play(nullptr));
        frames.push_back(SoundFade(Ref<AudioSource>{}, 0.0f, 0.0f, -1.0f, nullptr));
    }
}

std::shared_ptr<AudioSourceInstance> SoundManager::AddNewSource()
{
    std::shared_ptr<AudioSourceInstance> entry;
    if (m_nextSpare < m_spareSources.size()) {
        entry = std::move(m_spareSources[m_nextSpare++]);
        if (m_nextSpare == m_spareSources.size()) {
            m_spareSources.clear();
            m_nextSpare = 0;
        }
    } else {
        entry = std::make_shared<AudioSourceInstance>();
        if (SceneObject* container = m_oneShotsContainer.Get())
            entry->source = container->AddComponent<AudioSource>();
    }
    entry->locked = false;
    m_oneShotSources.push_back(entry);
    return entry;
}

std::shared_ptr<AudioSourceInstance> SoundManager::NextSource()
{
    for (;;) {
        for (const auto& entry : m_oneShotSources)
            if (!entry->locked)
                return entry;
        const SoundManagerConfig* config = Config();
        const int limit = config ? config->upperOneShotSourceLimit : 0;
        if (limit <= 0 || static_cast<int>(m_oneShotSources.size()) < limit || !TakeOldestSource())
            return AddNewSource();
        // Look again: a `completed` subscriber of the sound just ended may
        // already have started a sound on the source it gave up.
    }
}

bool SoundManager::TakeOldestSource()
{
    if (m_currentHandles.empty())
        return false;
    const std::shared_ptr<SoundHandle> oldest = m_currentHandles.front();
    // Its routine (and any fade it waits on) must not touch the source again.
    StopRoutine(oldest->routine);
    Finish(oldest->sourceInstance ? oldest->sourceInstance->source.Get() : nullptr, oldest);
    return true;
}

void SoundManager::Finish(AudioSource* source, const std::shared_ptr<SoundHandle>& handle)
{
    if (source)
        source->SetVolume(0);
    std::erase(m_currentHandles, handle);
    handle->Complete();
}

std::shared_ptr<SoundHandle> SoundManager::NextHandle(const std::shared_ptr<AudioSourceInstance>& entry,
                                                     const SoundData& data)
{
    // Held only here: its routine is over and no caller kept it.
    for (const std::shared_ptr<SoundHandle>& h : m_handles)
        if (h.use_count() == 1 && h->IsComplete()) {
            h->Reuse(entry, data);
            return h;
        }
    auto handle = std::make_shared<SoundHandle>(entry);
    handle->data = data;
    if (m_handles.size() < KEPT_HANDLES)
        m_handles.push_back(handle);
    return handle;
}

std::shared_ptr<SoundHandle> SoundManager::PlaySound(const SoundData& data)
{
    std::shared_ptr<AudioSourceInstance> entry = NextSource();
    entry->currentClip = data.AudioClip();
    std::shared_ptr<SoundHandle> handle = NextHandle(entry, data);
    // The routine's first step runs inside this call.
    const RoutineId id = StartRoutine(Play(handle));
    if (!handle->IsComplete())
        handle->routine = id;
    return handle;
}

// ---------------------------------------------------------------- routines

Routine SoundManager::Play(std::shared_ptr<SoundHandle> handle)
{
    // The entry and the sound's values stay with the handle while it plays.
    const std::shared_ptr<AudioSourceInstance>& entry = handle->sourceInstance;
    const SoundData& data = handle->data;
    AudioSource* source = entry->source.Get();
    if (source) {
        source->SetPitch(data.Pitch());
        source->SetVolume(0);
        source->SetClip(data.AudioClip());
        source->Play();
    }
    m_currentHandles.push_back(handle);
    const float desiredVolume = data.Volume() * GlobalVolume;
    co_await SoundFade(entry->source, 0.0f, desiredVolume, data.FadeIn(), &data.FadeSignature());

    // The source belongs to the manager's child and lives as long as this
    // routine; it is looked up again after each wait all the same.
    source = entry->source.Get();
    if (source)
        source->SetVolume(desiredVolume);
    for (;;) {
        source = entry->source.Get();
        if (!source || !source->IsPlaying()) {
            // The clip reached its end, whether or not a stop was asked for.
            Finish(source, handle);
            co_return;
        }
        if (handle->StopRequested()) {
            co_await SoundFade(entry->source, source->Volume(), 0.0f, data.FadeOut(), &data.FadeSignature());
            Finish(entry->source.Get(), handle);
            co_return;
        }
        co_await WaitEndOfFrame{};

        source = entry->source.Get();
        const Vec4 loop = data.LoopPoints();
        if (source && data.UseLoopPoints() && source->Time() >= loop.y) {
            co_await SoundFade(entry->source, source->Volume(), 0.0f, LOOP_FADE_DURATION, &data.FadeSignature());
            if ((source = entry->source.Get())) {
                source->SetTime(loop.x);
                source->SetVolume(desiredVolume);
            }
        }
    }
}

Routine SoundManager::SoundFade(Ref<AudioSource> source, float startValue, float endValue, float duration,
                                const Curve* fadeSignature)
{
    if (duration < 0)
        co_return;
    float progress = 0;
    do {
        // A zero duration ends in the first pass, even in a frame of no time.
        progress = duration > 0 ? Mathf::Clamp01(progress + GetTime().deltaTime / duration) : 1.0f;
        const float factor = Mathf::Clamp01(fadeSignature->Evaluate(progress));
        if (AudioSource* s = source.Get())
            s->SetVolume(startValue + (endValue - startValue) * factor);
        co_await WaitEndOfFrame{};
    } while (progress < 1.0f);
}
