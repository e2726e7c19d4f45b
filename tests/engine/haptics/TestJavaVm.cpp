#include "TestJavaVm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

JavaVM* vm = nullptr;
JNIEnv* env = nullptr;
// Guards output, since the VM may print from threads of its own.
std::mutex outputMutex;
std::string output;

// The VM prints through this instead of to the console.
jint JNICALL CaptureOutput(FILE* /*stream*/, const char* format, va_list args)
{
    char buffer[2048];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard lock(outputMutex);
    // vsnprintf returns the full length even when it had to cut the text. A message of 3000
    // characters thus adds the 2047 that fit, and a negative result, which means an error, adds
    // nothing.
    output.append(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
    return n;
}

class JavaVmEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The option below keeps only a pointer into this string, so it has to live until
        // JNI_CreateJavaVM returns.
        std::string classPath = "-Djava.class.path=" HAPTICS_JAVA_CLASSES;
        // The JNI checks make the VM print the warnings that tests search for, and the vfprintf
        // hook brings them into the buffer.
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CaptureOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // An option the VM does not know stops the start, so the tests cannot run with the JNI
        // checks silently left out.
        args.ignoreUnrecognized = JNI_FALSE;
        const jint status = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
        ASSERT_EQ(status, JNI_OK) << "the test JVM did not start";
    }

    void TearDown() override
    {
        // Waits for attached non-daemon threads to end, so a worker left attached would hang the
        // program here.
        if (vm)
            vm->DestroyJavaVM();
        vm = nullptr;
        env = nullptr;
    }
};

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const javaVmEnvironment =
    testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// Fails the running test if the last call threw, and clears the exception so
// that the VM does not blame the test's own calls on the code under test.
void Check(const char* what)
{
    if (!env->ExceptionCheck())
        return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "Java threw during " << what;
}

// Returns a local reference that the caller has to delete. Names use slashes, and a dollar sign
// before a nested class.
jclass Class(const char* name)
{
    jclass c = env->FindClass(name);
    Check(name);
    return c;
}

void SetStaticString(const char* className, const char* field, const char* value)
{
    jclass c = Class(className);
    jfieldID f = env->GetStaticFieldID(c, field, "Ljava/lang/String;");
    Check(field);
    // A null value stores a Java null in the field.
    jstring s = value ? env->NewStringUTF(value) : nullptr;
    Check("NewStringUTF");
    env->SetStaticObjectField(c, f, s);
    Check(field);
    if (s)
        env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

void CallStaticVoid(const char* className, const char* method)
{
    jclass c = Class(className);
    jmethodID m = env->GetStaticMethodID(c, method, "()V");
    Check(method);
    env->CallStaticVoidMethod(c, m);
    Check(method);
    env->DeleteLocalRef(c);
}

int CallStaticInt(const char* className, const char* method)
{
    jclass c = Class(className);
    jmethodID m = env->GetStaticMethodID(c, method, "()I");
    Check(method);
    const jint value = env->CallStaticIntMethod(c, m);
    Check(method);
    env->DeleteLocalRef(c);
    return value;
}

} // namespace

namespace TestJavaVm {

JavaVM* Vm() { return vm; }
JNIEnv* Env() { return env; }

std::string TakeOutput()
{
    std::lock_guard lock(outputMutex);
    std::string text;
    // The swap empties the buffer under the lock, so each piece of output is handed out once.
    text.swap(output);
    return text;
}

} // namespace TestJavaVm

namespace StandIns {

void Reset()
{
    CallStaticVoid("android/os/Vibrator", "reset");
    CallStaticVoid("android/os/VibrationEffect", "reset");
    CallStaticVoid("android/app/Activity", "reset");
    // Tests that set no level of their own therefore run at 26.
    SetApiLevel(26);
}

void SetApiLevel(int level)
{
    jclass c = Class("android/os/Build$VERSION");
    jfieldID f = env->GetStaticFieldID(c, "SDK_INT", "I");
    Check("SDK_INT");
    env->SetStaticIntField(c, f, level);
    Check("SDK_INT");
    env->DeleteLocalRef(c);
}

jobject NewActivity(Device device)
{
    // Stays null for NoService, and the activity is then built around a null vibrator.
    jobject vibrator = nullptr;
    if (device != Device::NoService) {
        jclass c = Class("android/os/Vibrator");
        jmethodID ctor = env->GetMethodID(c, "<init>", "(ZZ)V");
        Check("Vibrator()");
        // The two flags are (false, false) for NoVibrator, (true, false) for Vibrator and (true,
        // true) for AmplitudeVibrator.
        vibrator = env->NewObject(c, ctor, device != Device::NoVibrator, device == Device::AmplitudeVibrator);
        Check("Vibrator()");
        env->DeleteLocalRef(c);
    }
    jclass c = Class("android/app/Activity");
    jmethodID ctor = env->GetMethodID(c, "<init>", "(Landroid/os/Vibrator;)V");
    Check("Activity()");
    jobject activity = env->NewObject(c, ctor, vibrator);
    Check("Activity()");
    env->DeleteLocalRef(c);
    if (vibrator)
        env->DeleteLocalRef(vibrator);
    // A local reference, so it ends with the caller's local frame unless it is deleted sooner.
    return activity;
}

void FailServiceLookup(jobject activity, const char* message)
{
    jclass c = Class("android/app/Activity");
    jfieldID f = env->GetFieldID(c, "failService", "Ljava/lang/String;");
    Check("failService");
    jstring s = env->NewStringUTF(message);
    Check("NewStringUTF");
    // Set on this one activity, so others are not affected.
    env->SetObjectField(activity, f, s);
    Check("failService");
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

std::string TakeCalls()
{
    jclass c = Class("android/os/Vibrator");
    jmethodID m = env->GetStaticMethodID(c, "takeCalls", "()Ljava/lang/String;");
    Check("takeCalls");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(c, m));
    Check("takeCalls");
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Copied before the characters go back to the VM, because the pointer is not valid after the
    // release.
    std::string result(chars ? chars : "");
    if (chars)
        env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(c);
    return result;
}

void FailNextVibrate(const char* message) { SetStaticString("android/os/Vibrator", "failNext", message); }
void FailNextEffect(const char* message) { SetStaticString("android/os/VibrationEffect", "failNext", message); }
int LiveEffects() { return CallStaticInt("android/os/VibrationEffect", "liveEffects"); }
int LiveActivities() { return CallStaticInt("android/app/Activity", "liveActivities"); }

} // namespace StandIns
