// The JNI tests' main: one real JVM for the whole process (a JVM cannot be made twice), with the
// plug-in doubles and the engine's Java classes on its class path and JNI checking on, so misuse
// of the interface prints warnings that fail the test.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdio>
#include <string>

#include "engine/android/java_bridge.h"

// The JVM keeps memory of its own until the process ends; the leak checker of the sanitizer
// build is told to leave it alone (the runtime reads this hook when present).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string classPath = std::string("-Djava.class.path=") + FLOSS_JAVA_CLASSES;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},  // leave the process's signals to the test
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "cannot start a Java virtual machine\n");
        return 1;
    }
    engine::android::Jni::SetJavaVM(vm);
    if (!engine::android::Jni::RegisterNativeMessages()) {
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    // The bridge's classes outlive main: they must not touch the JVM once it is gone.
    engine::android::Jni::SetJavaVM(nullptr);
    vm->DestroyJavaVM();
    return status;
}
