/*
 * Drives the Android vibrator from C++ through JNI. The constructor fetches the vibrator service
 * from the activity, looks up the Java methods and stores the results in Jni; the vibrator
 * reference is stored only once the device has not denied having one. Each later call first checks
 * that the vibrator and the method it needs were bound, then gets the calling thread's JNIEnv,
 * converts its arguments, calls Java and passes the outcome to Threw. Failures are logged and end
 * as a vibration that does nothing or as a plain fallback value, so callers need no error
 * handling.
 */
#include "engine/haptics/AndroidVibrationBridge.h"

#include <jni.h>
#ifdef __ANDROID__
#include <SDL_system.h>
#endif

#include <limits>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Deletes a local reference at the end of its scope. The game calls the
// bridge from its main thread, which never returns to Java between frames, so
// a reference that is not deleted stays alive for the rest of the run.
template <class T>
class LocalRef {
public:
    // Takes over `ref`, which may be null. JNI calls that failed can thus be wrapped first and
    // checked afterwards.
    LocalRef(JNIEnv* env, T ref) : env(env), ref(ref) {}
    ~LocalRef()
    {
        if (ref)
            env->DeleteLocalRef(ref);
    }
    // A copy would delete the same reference twice.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    // Lends the reference: it is valid only while this LocalRef lives, so whatever must outlast
    // the scope needs a global reference.
    T Get() const { return ref; }
    explicit operator bool() const { return ref != nullptr; }

private:
    // A JNIEnv belongs to one thread, and so do the local references made through it; a LocalRef
    // must end on the thread that made it.
    JNIEnv* env;
    T ref;
};

// Calls the throwable's own toString. The caller must have cleared the pending exception, because
// these lookups and calls may not run while one is pending. Each failure in here is cleared
// without going through Threw, which would call back into this function.
std::string DescribeThrowable(JNIEnv* env, jthrowable throwable)
{
    LocalRef<jclass> type(env, env->GetObjectClass(throwable));
    jmethodID toString = env->GetMethodID(type.Get(), "toString", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || !toString) {
        env->ExceptionClear();
        return "an exception that cannot be described";
    }
    // toString is Java code that may itself throw or return null; both cases end in the fixed text
    // below.
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(throwable, toString)));
    if (env->ExceptionCheck() || !text) {
        env->ExceptionClear();
        return "an exception that cannot be described";
    }
    const char* chars = env->GetStringUTFChars(text.Get(), nullptr);
    if (!chars) {
        env->ExceptionClear();
        return "an exception that cannot be described";
    }
    // Copied before the release, after which `chars` may no longer be read.
    std::string result(chars);
    env->ReleaseStringUTFChars(text.Get(), chars);
    return result;
}

// True when the call before it threw; the exception is cleared and logged, so
// the next JNI call starts clean.
bool Threw(JNIEnv* env, const char* call)
{
    if (!env->ExceptionCheck())
        return false;
    // The throwable has to be fetched before the clear, which makes the VM forget it; the
    // description needs it afterwards.
    LocalRef<jthrowable> throwable(env, env->ExceptionOccurred());
    env->ExceptionClear();
    Log::Error("Vibration bridge: {} threw {}", call, DescribeThrowable(env, throwable.Get()));
    return true;
}

// Java arrays are indexed with jsize; longer patterns are cut, not wrapped.
jsize ArrayLength(size_t size)
{
    // A size of 3 stays 3; 2147483648, one more than a jsize holds, becomes 2147483647 instead of
    // a negative length.
    return size > static_cast<size_t>(std::numeric_limits<jsize>::max()) ? std::numeric_limits<jsize>::max()
                                                                         : static_cast<jsize>(size);
}

} // namespace

// What the bridge keeps of the Java side. A null method id means that call is unavailable, and the
// public methods test for it before they use it.
struct AndroidVibrationBridge::Jni {
    JavaVM* vm = nullptr;
    // Global references, kept for the bridge's life.
    jobject activity = nullptr;
    jobject vibrator = nullptr;    // null: no vibrator, every vibration does nothing
    jclass effectClass = nullptr;  // android.os.VibrationEffect, from API level 26 only
    // Stays at this constant unless BindEffects succeeds and replaces it with the value the
    // platform reports.
    int defaultAmplitude = DEFAULT_AMPLITUDE;

    // android.os.Vibrator
    jmethodID hasVibrator = nullptr;
    jmethodID vibrateMillis = nullptr;
    jmethodID vibratePattern = nullptr;
    jmethodID cancel = nullptr;
    jmethodID hasAmplitudeControl = nullptr; // API level 26
    jmethodID vibrateEffect = nullptr;       // API level 26
    // android.os.VibrationEffect, API level 26
    jmethodID createOneShot = nullptr;
    jmethodID createWaveform = nullptr;
    jmethodID createWaveformAmplitudes = nullptr;

    // The environment of the calling thread, or null. It is asked for on each call and not stored,
    // since another thread's JNIEnv must not be used. A missing VM returns null without a log
    // line; a refusal by the VM is logged.
    JNIEnv* Env()
    {
        if (!vm)
            return nullptr;
        // No attaching here: a thread attached on the quiet and never detached
        // keeps the VM from shutting down, and the game only vibrates from its
        // main thread, which the platform attached long before.
        JNIEnv* env = nullptr;
        const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        if (status != JNI_OK || !env) {
            if (status == JNI_EDETACHED)
                Log::Error("Vibration bridge: called from a thread the Java VM does not know; skipped");
            else
                Log::Error("Vibration bridge: the Java VM refused this thread (error {})", status);
            return nullptr;
        }
        return env;
    }

    // A Java long[] with the contents of `values`; null (logged) when it cannot be made.
    jlongArray LongArray(JNIEnv* env, std::span<const int64_t> values)
    {
        const jsize length = ArrayLength(values.size());
        jlongArray array = env->NewLongArray(length);
        if (Threw(env, "new long[]") || !array)
            return nullptr;
        static_assert(sizeof(jlong) == sizeof(int64_t));
        // Copies the values into the Java array, so the span need not outlive this call.
        env->SetLongArrayRegion(array, 0, length, reinterpret_cast<const jlong*>(values.data()));
        if (Threw(env, "filling long[]")) {
            // The array exists but the caller will never see it, so it has to be deleted here.
            env->DeleteLocalRef(array);
            return nullptr;
        }
        return array;
    }

    // The int counterpart of LongArray. Like there, the caller owns the returned local reference.
    jintArray IntArray(JNIEnv* env, std::span<const int> values)
    {
        const jsize length = ArrayLength(values.size());
        jintArray array = env->NewIntArray(length);
        if (Threw(env, "new int[]") || !array)
            return nullptr;
        static_assert(sizeof(jint) == sizeof(int));
        env->SetIntArrayRegion(array, 0, length, reinterpret_cast<const jint*>(values.data()));
        if (Threw(env, "filling int[]")) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        return array;
    }

    // Hands an effect made by a VibrationEffect factory to the vibrator.
    void PlayEffect(JNIEnv* env, jobject effect, const char* factory)
    {
        // The factory ran just before this call, while its result was being wrapped, so an
        // exception found here is the factory's. `factory` only names it in the log.
        if (Threw(env, factory) || !effect)
            return;
        env->CallVoidMethod(vibrator, vibrateEffect, effect);
        Threw(env, "Vibrator.vibrate(VibrationEffect)");
    }

    void BindEffects(JNIEnv* env, jclass vibratorClass);
};

// Binds in order of dependence: VM, activity, service, method ids, effects. An early return leaves
// `vibrator` null, which turns the later vibration calls into no-ops. The activity passed in is
// only borrowed, since the bridge makes a global reference of its own.
AndroidVibrationBridge::AndroidVibrationBridge(void* javaVm, void* activityRef) : jni(std::make_unique<Jni>())
{
    jni->vm = static_cast<JavaVM*>(javaVm);
    JNIEnv* env = jni->Env();
    if (!env)
        return;
    const jobject activity = static_cast<jobject>(activityRef);
    if (!activity) {
        Log::Error("Vibration bridge: there is no current activity; vibrations are skipped");
        return;
    }
    jni->activity = env->NewGlobalRef(activity);

    LocalRef<jclass> activityClass(env, env->GetObjectClass(activity));
    jmethodID getSystemService =
        env->GetMethodID(activityClass.Get(), "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;");
    if (Threw(env, "looking up getSystemService") || !getSystemService)
        return;
    LocalRef<jstring> serviceName(env, env->NewStringUTF("vibrator"));
    if (Threw(env, "new String") || !serviceName)
        return;
    LocalRef<jobject> service(env, env->CallObjectMethod(jni->activity, getSystemService, serviceName.Get()));
    if (Threw(env, "getSystemService(\"vibrator\")"))
        return;
    if (!service) {
        Log::Info("Vibration bridge: the device has no vibrator service; vibrations are skipped");
        return;
    }

    LocalRef<jclass> vibratorClass(env, env->FindClass("android/os/Vibrator"));
    if (Threw(env, "finding android.os.Vibrator") || !vibratorClass)
        return;
    // Pairs a member of Jni with the name and signature to look up. The signature is what tells
    // the two `vibrate` overloads apart.
    struct Lookup {
        jmethodID* id;
        const char* name;
        const char* signature;
    };
    const Lookup lookups[] = {
        {&jni->hasVibrator, "hasVibrator", "()Z"},
        {&jni->vibrateMillis, "vibrate", "(J)V"},
        {&jni->vibratePattern, "vibrate", "([JI)V"},
        {&jni->cancel, "cancel", "()V"},
    };
    for (const Lookup& l : lookups) {
        *l.id = env->GetMethodID(vibratorClass.Get(), l.name, l.signature);
        // A failed lookup disables just that one call. The exception must be cleared in each
        // round, before the next GetMethodID.
        if (Threw(env, "looking up a Vibrator method"))
            *l.id = nullptr;
    }

    // If this lookup failed, the question is skipped and the service is kept, so the vibrate calls
    // can still work while HasVibrator() answers false.
    if (jni->hasVibrator) {
        const jboolean present = env->CallBooleanMethod(service.Get(), jni->hasVibrator);
        if (Threw(env, "Vibrator.hasVibrator()"))
            return;
        if (!present) {
            Log::Info("Vibration bridge: the device reports no vibrator; vibrations are skipped");
            return;
        }
    }
    // The local reference in `service` ends with the constructor; this global one keeps the
    // object, and with it the class its method ids belong to.
    jni->vibrator = env->NewGlobalRef(service.Get());

    // Effects exist from API level 26; below it the classes and methods are not
    // there to look up, so the duration-only calls are all there is.
    if (ApiLevel() >= EFFECTS_API_LEVEL)
        jni->BindEffects(env, vibratorClass.Get());
}

// Looks everything up into locals and stores it only after the last check. On failure the effect
// ids stay null, so OneShot and Waveform do nothing, while the Vibrate overloads and Cancel, bound
// earlier, keep working.
void AndroidVibrationBridge::Jni::BindEffects(JNIEnv* env, jclass vibratorClass)
{
    LocalRef<jclass> effects(env, env->FindClass("android/os/VibrationEffect"));
    if (Threw(env, "finding android.os.VibrationEffect") || !effects)
        return;

    jfieldID defaultField = env->GetStaticFieldID(effects.Get(), "DEFAULT_AMPLITUDE", "I");
    if (Threw(env, "looking up VibrationEffect.DEFAULT_AMPLITUDE") || !defaultField)
        return;
    const jint amplitude = env->GetStaticIntField(effects.Get(), defaultField);
    if (Threw(env, "reading VibrationEffect.DEFAULT_AMPLITUDE"))
        return;

    // Bound all together or not at all: a half-bound set would let a vibration
    // take the effect road and then find its call missing.
    jmethodID oneShot = env->GetStaticMethodID(effects.Get(), "createOneShot", "(JI)Landroid/os/VibrationEffect;");
    if (Threw(env, "looking up VibrationEffect.createOneShot"))
        return;
    jmethodID waveform = env->GetStaticMethodID(effects.Get(), "createWaveform", "([JI)Landroid/os/VibrationEffect;");
    if (Threw(env, "looking up VibrationEffect.createWaveform"))
        return;
    jmethodID waveformAmplitudes =
        env->GetStaticMethodID(effects.Get(), "createWaveform", "([J[II)Landroid/os/VibrationEffect;");
    if (Threw(env, "looking up VibrationEffect.createWaveform"))
        return;
    jmethodID vibrate = env->GetMethodID(vibratorClass, "vibrate", "(Landroid/os/VibrationEffect;)V");
    if (Threw(env, "looking up Vibrator.vibrate(VibrationEffect)"))
        return;
    jmethodID amplitudeControl = env->GetMethodID(vibratorClass, "hasAmplitudeControl", "()Z");
    if (Threw(env, "looking up Vibrator.hasAmplitudeControl"))
        return;

    // The static factories are called on this class long after `effects` is gone, hence the global
    // reference.
    effectClass = static_cast<jclass>(env->NewGlobalRef(effects.Get()));
    defaultAmplitude = amplitude;
    createOneShot = oneShot;
    createWaveform = waveform;
    createWaveformAmplitudes = waveformAmplitudes;
    vibrateEffect = vibrate;
    hasAmplitudeControl = amplitudeControl;
}

#ifdef __ANDROID__
// Returns a bridge even when SDL has no environment or activity; that bridge logs or stays quiet,
// and its vibrations do nothing.
std::shared_ptr<AndroidVibrationBridge> AndroidVibrationBridge::ForCurrentActivity()
{
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaVM* vm = nullptr;
    if (!env || env->GetJavaVM(&vm) != JNI_OK)
        vm = nullptr;
    // SDL hands out a local reference; the bridge keeps a global one of its own.
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    // The constructor takes its global reference here, so the local one may be deleted only
    // afterwards.
    auto bridge = std::make_shared<AndroidVibrationBridge>(vm, activity);
    if (env && activity)
        env->DeleteLocalRef(activity);
    return bridge;
}
#endif

// Releases the global references; method ids are not references and need no release. Without a VM
// the constructor made none.
AndroidVibrationBridge::~AndroidVibrationBridge()
{
    JNIEnv* env = jni->Env();
    if (!env)
        return;
    if (jni->effectClass)
        env->DeleteGlobalRef(jni->effectClass);
    if (jni->vibrator)
        env->DeleteGlobalRef(jni->vibrator);
    if (jni->activity)
        env->DeleteGlobalRef(jni->activity);
}

// Reads SDK_INT anew on each call and needs no vibrator. A failure gives 0, which the
// constructor's comparison treats as a platform without effects.
int AndroidVibrationBridge::ApiLevel()
{
    JNIEnv* env = jni->Env();
    if (!env)
        return 0;
    LocalRef<jclass> version(env, env->FindClass("android/os/Build$VERSION"));
    if (Threw(env, "finding android.os.Build$VERSION") || !version)
        return 0;
    jfieldID sdkInt = env->GetStaticFieldID(version.Get(), "SDK_INT", "I");
    if (Threw(env, "looking up Build.VERSION.SDK_INT") || !sdkInt)
        return 0;
    const jint level = env->GetStaticIntField(version.Get(), sdkInt);
    if (Threw(env, "reading Build.VERSION.SDK_INT"))
        return 0;
    return level;
}

bool AndroidVibrationBridge::HasVibrator()
{
    // The vibrator is tested before Env(), so a bridge without one returns early and logs nothing.
    JNIEnv* env = jni->vibrator ? jni->Env() : nullptr;
    if (!env || !jni->hasVibrator)
        return false;
    const jboolean present = env->CallBooleanMethod(jni->vibrator, jni->hasVibrator);
    // Threw comes first because `present` means nothing after an exception, and the exception must
    // be cleared in either case.
    return !Threw(env, "Vibrator.hasVibrator()") && present;
}

bool AndroidVibrationBridge::HasAmplitudeControl()
{
    JNIEnv* env = jni->vibrator && jni->hasAmplitudeControl ? jni->Env() : nullptr;
    if (!env)
        return false;
    const jboolean control = env->CallBooleanMethod(jni->vibrator, jni->hasAmplitudeControl);
    return !Threw(env, "Vibrator.hasAmplitudeControl()") && control;
}

int AndroidVibrationBridge::DefaultAmplitude() { return jni->defaultAmplitude; }

// The arguments are not checked here. An amplitude of 300, for example, makes the Java factory
// throw; PlayEffect logs that and nothing vibrates.
void AndroidVibrationBridge::OneShot(int64_t milliseconds, int amplitude)
{
    JNIEnv* env = jni->vibrator && jni->createOneShot ? jni->Env() : nullptr;
    if (!env)
        return;
    // The call is variadic, so the casts matter: the argument types must match the "(JI)" of the
    // looked-up signature exactly.
    LocalRef<jobject> effect(env, env->CallStaticObjectMethod(jni->effectClass, jni->createOneShot,
                                                              static_cast<jlong>(milliseconds), static_cast<jint>(amplitude)));
    jni->PlayEffect(env, effect.Get(), "VibrationEffect.createOneShot");
}

// Timings alternate between off and on, starting with off: {0, 100, 50, 200} with repeat -1
// vibrates 100 ms at once, rests 50 ms, then vibrates 200 ms and ends. A repeat of 2 would start
// over from the 50.
void AndroidVibrationBridge::Waveform(std::span<const int64_t> timings, int repeat)
{
    JNIEnv* env = jni->vibrator && jni->createWaveform ? jni->Env() : nullptr;
    if (!env)
        return;
    LocalRef<jlongArray> javaTimings(env, jni->LongArray(env, timings));
    if (!javaTimings)
        return;
    LocalRef<jobject> effect(env, env->CallStaticObjectMethod(jni->effectClass, jni->createWaveform, javaTimings.Get(),
                                                              static_cast<jint>(repeat)));
    jni->PlayEffect(env, effect.Get(), "VibrationEffect.createWaveform");
}

// Each amplitude belongs to the timing at the same index. The lengths are not compared here: 3
// timings with 2 amplitudes reach Java, whose exception is logged by PlayEffect.
void AndroidVibrationBridge::Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat)
{
    JNIEnv* env = jni->vibrator && jni->createWaveformAmplitudes ? jni->Env() : nullptr;
    if (!env)
        return;
    LocalRef<jlongArray> javaTimings(env, jni->LongArray(env, timings));
    if (!javaTimings)
        return;
    LocalRef<jintArray> javaAmplitudes(env, jni->IntArray(env, amplitudes));
    if (!javaAmplitudes)
        return;
    LocalRef<jobject> effect(env, env->CallStaticObjectMethod(jni->effectClass, jni->createWaveformAmplitudes,
                                                              javaTimings.Get(), javaAmplitudes.Get(),
                                                              static_cast<jint>(repeat)));
    jni->PlayEffect(env, effect.Get(), "VibrationEffect.createWaveform");
}

// Needs none of what BindEffects sets up, so it also serves platforms without effects.
void AndroidVibrationBridge::Vibrate(int64_t milliseconds)
{
    JNIEnv* env = jni->vibrator && jni->vibrateMillis ? jni->Env() : nullptr;
    if (!env)
        return;
    env->CallVoidMethod(jni->vibrator, jni->vibrateMillis, static_cast<jlong>(milliseconds));
    // The result is ignored: the call is there to log and clear an exception, which would
    // otherwise still be pending at the next JNI call.
    Threw(env, "Vibrator.vibrate(long)");
}

// Uses the same off/on order and repeat index as the Waveform without amplitudes, but passes the
// array straight to the vibrator.
void AndroidVibrationBridge::Vibrate(std::span<const int64_t> pattern, int repeat)
{
    JNIEnv* env = jni->vibrator && jni->vibratePattern ? jni->Env() : nullptr;
    if (!env)
        return;
    LocalRef<jlongArray> javaPattern(env, jni->LongArray(env, pattern));
    if (!javaPattern)
        return;
    env->CallVoidMethod(jni->vibrator, jni->vibratePattern, javaPattern.Get(), static_cast<jint>(repeat));
    Threw(env, "Vibrator.vibrate(long[], int)");
}

// Stops what the vibrator is playing for this app, whether an effect or a plain pattern started
// it. A repeating pattern runs on until this is called or another vibration replaces it.
void AndroidVibrationBridge::Cancel()
{
    JNIEnv* env = jni->vibrator && jni->cancel ? jni->Env() : nullptr;
    if (!env)
        return;
    env->CallVoidMethod(jni->vibrator, jni->cancel);
    Threw(env, "Vibrator.cancel()");
}

} // namespace engine
