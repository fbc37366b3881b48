/*
 * Calls static Java methods through JNI and receives messages that Java sends back. A call takes
 * the calling thread's environment, opens a local frame, finds the class once and keeps it, then
 * builds the JNI signature from the argument kinds and the wanted result before it looks up and
 * runs the method. A pending Java exception is cleared and rethrown as JavaError, so the
 * environment stays usable. One virtual machine pointer serves the whole bridge; it must be set,
 * or on Android obtained through SDL, before a call can succeed.
 */
#include "engine/android/java_bridge.h"

#include <jni.h>

#include <vector>

#include "engine/app/native_messages.h"
#include "engine/core/log.h"

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

namespace engine::android {

namespace {

// Null until SetJavaVM or, on Android, the first successful Env call.
JavaVM* vm_ = nullptr;

// A JNIEnv belongs to a single thread, so it is asked for on each call and only the machine is
// kept. A thread that is not attached gets a JavaError; it is not attached here.
JNIEnv* Env() {
#ifdef __ANDROID__
    if (vm_ == nullptr) {
        auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
        if (env != nullptr) {
            env->GetJavaVM(&vm_);
        }
    }
#endif
    if (vm_ == nullptr) {
        throw JavaError("No Java virtual machine to call into");
    }
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
        return env;
    }
    throw JavaError("The calling thread is not attached to the Java virtual machine");
}

// The pending Java exception as text ("java.lang.IllegalStateException: reason"), cleared.
std::string TakeException(JNIEnv* env) {
    // The reference is taken before the clear, which drops the pending exception. The clear must
    // come before FindClass, because JNI forbids most calls while an exception is pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (thrown == nullptr) {
        return "unknown Java failure";
    }
    std::string text = "a Java exception";
    jclass throwable = env->FindClass("java/lang/Throwable");
    if (throwable != nullptr) {
        jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        if (toString != nullptr) {
            auto* message = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            // A toString that throws leaves the general text in place.
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
            } else if (message != nullptr) {
                const jsize length = env->GetStringLength(message);
                std::u16string chars(static_cast<size_t>(length), u'\0');
                env->GetStringRegion(message, 0, length, reinterpret_cast<jchar*>(chars.data()));
                text = Utf16ToUtf8(chars);
                env->DeleteLocalRef(message);
            }
        }
        env->DeleteLocalRef(throwable);
    }
    // FindClass or GetMethodID may have failed with an exception of its own, which must not stay
    // pending for the caller.
    env->ExceptionClear();
    env->DeleteLocalRef(thrown);
    return text;
}

// Belongs right after a JNI call that can throw, before the next one. The text becomes "what:
// exception class: message", and the exception is no longer pending when JavaError leaves.
void Check(JNIEnv* env, const std::string& what) {
    if (env->ExceptionCheck()) {
        throw JavaError(what + ": " + TakeException(env));
    }
}

// Passes UTF-16 with its length, since NewStringUTF expects modified UTF-8 and stops at a NUL. The
// result is a local reference that lives as long as the caller's frame.
jstring NewString(JNIEnv* env, std::string_view text) {
    const std::u16string utf16 = Utf8ToUtf16(text);
    jstring made = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                  static_cast<jsize>(utf16.size()));
    Check(env, "Cannot make a Java string");
    return made;
}

// A null Java string reads as empty, so callers cannot tell the two apart.
std::string ReadString(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    const jsize length = env->GetStringLength(text);
    std::u16string chars(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(chars.data()));
    Check(env, "Cannot read a Java string");
    return Utf16ToUtf8(chars);
}

// Pops the local frame on every way out, so a call leaves no local references behind.
struct LocalFrame {
    JNIEnv* env;
    // A failed push leaves an OutOfMemoryError pending, which is cleared here. As the constructor
    // then throws, the destructor does not run and no foreign frame is popped.
    explicit LocalFrame(JNIEnv* e, jint capacity) : env(e) {
        if (env->PushLocalFrame(capacity) != 0) {
            env->ExceptionClear();
            throw JavaError("Out of Java local references");
        }
    }
    // Null carries no reference to the outer frame, so whatever must outlive this one has to be
    // copied or made global first.
    ~LocalFrame() { env->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
};

// Runs on the Java caller's thread with the environment JNI hands in, so Env is not needed. The
// strings are copied to UTF-8 before Send; null ones arrive empty.
void JNICALL SendNative(JNIEnv* env, jclass, jstring object, jstring method, jstring argument) {
    try {
        std::string o = ReadString(env, object);
        std::string m = ReadString(env, method);
        std::string a = ReadString(env, argument);
        NativeMessages::Send(std::move(o), std::move(m), std::move(a));
    } catch (const std::exception& e) {
        // Never let a C++ exception cross into the Java frame.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        }
        Log::Error("A native message from Java was dropped: {}", e.what());
    }
}

}  // namespace

void Jni::SetJavaVM(void* vm) {
    vm_ = static_cast<JavaVM*>(vm);
}

// The answer holds for the calling thread: it is false on an unattached thread even when a machine
// exists.
bool Jni::IsAvailable() {
    try {
        Env();
        return true;
    } catch (const JavaError&) {
        return false;
    }
}

bool Jni::RegisterNativeMessages() {
    try {
        JNIEnv* env = Env();
        // Four references cover the class plus the exception, Throwable and message string that
        // TakeException holds when binding fails.
        LocalFrame frame(env, 4);
        jclass messages = env->FindClass("com/quoriel/engine/NativeMessages");
        Check(env, "Cannot find the Java class com.quoriel.engine.NativeMessages");
        // The signature must agree with the parameters of SendNative: three strings and no result.
        // Its jclass parameter marks a static Java method.
        static const JNINativeMethod methods[] = {
            {const_cast<char*>("send"),
             const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
             reinterpret_cast<void*>(&SendNative)},
        };
        const jint status = env->RegisterNatives(messages, methods, 1);
        Check(env, "Cannot bind com.quoriel.engine.NativeMessages.send");
        if (status != JNI_OK) {
            throw JavaError("Cannot bind com.quoriel.engine.NativeMessages.send");
        }
        return true;
    } catch (const JavaError& e) {
        Log::Error("{}", e.what());
        return false;
    }
}

// Asks for the environment directly because Env throws, and an exception leaving a destructor ends
// the program. Without a machine or an attached thread the reference is left alone.
JavaClass::~JavaClass() {
    if (class_ != nullptr && vm_ != nullptr) {
        JNIEnv* env = nullptr;
        if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
            env->DeleteGlobalRef(static_cast<jobject>(class_));
        }
    }
}

// The public call forms all end here. Only the Result field for `kind` is filled; the others keep
// their defaults.
JavaClass::Result JavaClass::Call(std::string_view method, std::initializer_list<JavaArgument> args,
                                  Returns kind, const JavaMethod* declared) {
    JNIEnv* env = Env();
    // Each argument needs at most one reference, for a string. The eight more cover the class, the
    // returned string and exception handling, so three arguments reserve 11.
    LocalFrame frame(env, static_cast<jint>(args.size()) + 8);
    // A failed lookup leaves class_ null, so the next call tries again. The global reference is
    // needed because the local one dies with the frame.
    if (class_ == nullptr) {
        std::string slashed = name_;
        for (char& c : slashed) {
            if (c == '.') {
                c = '/';
            }
        }
        jclass found = env->FindClass(slashed.c_str());
        Check(env, "Cannot find the Java class " + name_);
        class_ = env->NewGlobalRef(found);
    }
    // Signature and values grow in one pass and so keep the same order. A string, true and an
    // int32_t with Returns::Int give "(Ljava/lang/String;ZI)I". Java's widening does not apply: an
    // int32_t will not find a method that takes a long.
    std::string signature = "(";
    std::vector<jvalue> values;
    values.reserve(args.size());
    for (const JavaArgument& arg : args) {
        jvalue v{};
        if (const auto* b = std::get_if<bool>(&arg)) {
            signature += 'Z';
            v.z = *b ? JNI_TRUE : JNI_FALSE;
        } else if (const auto* i = std::get_if<int32_t>(&arg)) {
            signature += 'I';
            v.i = *i;
        } else if (const auto* l = std::get_if<int64_t>(&arg)) {
            signature += 'J';
            v.j = *l;
        } else if (const auto* f = std::get_if<float>(&arg)) {
            signature += 'F';
            v.f = *f;
        } else if (const auto* d = std::get_if<double>(&arg)) {
            signature += 'D';
            v.d = *d;
        } else {
            signature += "Ljava/lang/String;";
            v.l = NewString(env, std::get<std::string>(arg));
        }
        values.push_back(v);
    }
    signature += ')';
    switch (kind) {
        case Returns::Void:
            signature += 'V';
            break;
        case Returns::Bool:
            signature += 'Z';
            break;
        case Returns::Int:
            signature += 'I';
            break;
        case Returns::String:
            signature += "Ljava/lang/String;";
            break;
    }
    auto* cls = static_cast<jclass>(class_);
    const std::string name(method);
    // Checked before the lookup, so a mismatched call cannot reach another overload that happens
    // to exist. The name needs no check, as it comes from the declaration itself.
    if (declared != nullptr && (declared->className != name_ || declared->signature != signature)) {
        throw JavaError("The call of " + name_ + "." + name + signature +
                        " does not match its declaration " + std::string(declared->className) +
                        "." + name + std::string(declared->signature));
    }
    jmethodID id = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    Check(env, "Cannot find the static method " + name_ + "." + name + signature);
    const std::string where = "The Java call " + name_ + "." + name + " failed";
    Result result;
    // Each case checks for an exception before its result is used, because a value returned with
    // one pending means nothing.
    switch (kind) {
        case Returns::Void:
            env->CallStaticVoidMethodA(cls, id, values.data());
            Check(env, where);
            break;
        case Returns::Bool:
            result.b = env->CallStaticBooleanMethodA(cls, id, values.data()) == JNI_TRUE;
            Check(env, where);
            break;
        case Returns::Int:
            result.i = env->CallStaticIntMethodA(cls, id, values.data());
            Check(env, where);
            break;
        case Returns::String: {
            auto* text = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, values.data()));
            Check(env, where);
            result.s = ReadString(env, text);
            break;
        }
    }
    return result;
}

void JavaClass::CallStatic(std::string_view method, std::initializer_list<JavaArgument> args) {
    Call(method, args, Returns::Void);
}

bool JavaClass::CallStaticBool(std::string_view method, std::initializer_list<JavaArgument> args) {
    return Call(method, args, Returns::Bool).b;
}

int32_t JavaClass::CallStaticInt(std::string_view method,
                                 std::initializer_list<JavaArgument> args) {
    return Call(method, args, Returns::Int).i;
}

std::string JavaClass::CallStaticString(std::string_view method,
                                        std::initializer_list<JavaArgument> args) {
    return std::move(Call(method, args, Returns::String).s);
}

void JavaClass::CallStatic(const JavaMethod& method, std::initializer_list<JavaArgument> args) {
    Call(method.name, args, Returns::Void, &method);
}

bool JavaClass::CallStaticBool(const JavaMethod& method, std::initializer_list<JavaArgument> args) {
    return Call(method.name, args, Returns::Bool, &method).b;
}

int32_t JavaClass::CallStaticInt(const JavaMethod& method,
                                 std::initializer_list<JavaArgument> args) {
    return Call(method.name, args, Returns::Int, &method).i;
}

std::string JavaClass::CallStaticString(const JavaMethod& method,
                                        std::initializer_list<JavaArgument> args) {
    return std::move(Call(method.name, args, Returns::String, &method).s);
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes gives one unit, and four bytes give
    // two.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        }
        // A stray continuation byte (0x80..0xBF) or a lead of 0xF8 and above has no extra bytes
        // and fails here.
        bool ok = c < 0x80 || extra > 0;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                ok = false;
                // Counts just the continuation bytes already accepted: E2 82 41 becomes U+FFFD and
                // then 'A', because 41 is read again as a lead.
                extra = k - 1;
            } else {
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // `extra` selects the smallest value its length may encode: C0 80 decodes to 0, below
        // 0x80, and is refused.
        if (!ok || cp < minimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            cp = 0xFFFD;
        }
        // A malformed sequence is skipped as far as its valid continuation bytes go.
        i += extra + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
            // give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A surrogate without its partner becomes U+FFFD and uses up one unit, so the unit after it is
// still decoded on its own.
std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step skips the low
            // half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine::android
