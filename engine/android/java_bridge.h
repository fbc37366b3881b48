#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace engine::android {

// A failure crossing to Java: a class or method that is not there, or an exception the Java side
// threw (its class and message are in the text).
class JavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of a static Java call; its kind gives the method signature (boolean, int, long,
// float, double, String).
using JavaArgument = std::variant<bool, int32_t, int64_t, float, double, std::string>;

// A static Java method as the caller declares it: the class's dotted name, the method's name and
// its JNI signature ("(Ljava/lang/String;)V"). A call through it is refused when its arguments
// and result would make another signature, so a table of declared methods is what is called.
struct JavaMethod {
    std::string_view className;
    std::string_view name;
    std::string_view signature;
};

// A Java class by its dotted name ("com.quoriel.alert.Alert") whose static methods are called
// from the main thread. The class is looked up on first use and kept (a global reference).
// Strings cross as UTF-16, so any UTF-8 text (emoji, NUL) arrives unchanged.
class JavaClass {
public:
    explicit JavaClass(std::string name) : name_(std::move(name)) {}
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    const std::string& Name() const { return name_; }

    void CallStatic(std::string_view method, std::initializer_list<JavaArgument> args = {});
    bool CallStaticBool(std::string_view method, std::initializer_list<JavaArgument> args = {});
    int32_t CallStaticInt(std::string_view method, std::initializer_list<JavaArgument> args = {});
    std::string CallStaticString(std::string_view method,
                                 std::initializer_list<JavaArgument> args = {});

    // The same through a declared method; JavaError when it names another class or its
    // signature is not the one these arguments and this result make.
    void CallStatic(const JavaMethod& method, std::initializer_list<JavaArgument> args = {});
    bool CallStaticBool(const JavaMethod& method, std::initializer_list<JavaArgument> args = {});
    int32_t CallStaticInt(const JavaMethod& method, std::initializer_list<JavaArgument> args = {});
    std::string CallStaticString(const JavaMethod& method,
                                 std::initializer_list<JavaArgument> args = {});

private:
    enum class Returns { Void, Bool, Int, String };
    struct Result {
        bool b = false;
        int32_t i = 0;
        std::string s;
    };
    Result Call(std::string_view method, std::initializer_list<JavaArgument> args, Returns kind,
                const JavaMethod* declared = nullptr);
    void* class_ = nullptr;  // jclass, a global reference
    std::string name_;
};

// The Java virtual machine the bridge uses. On Android it is the application's; a desktop test
// creates one and hands it over.
class Jni {
public:
    // `vm` is a JavaVM*; none before the JVM is destroyed, so nothing touches it afterwards.
    static void SetJavaVM(void* vm);
    static bool IsAvailable();
    // Lets Java send native messages: binds com.quoriel.engine.NativeMessages.send(object,
    // method, argument) to engine::NativeMessages::Send. Returns false (logged) on failure.
    static bool RegisterNativeMessages();
};

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace engine::android
