// Compile-only stub of the platform's public signatures, written for this project so that the
// plug-in compiles in the desktop tests; the real class comes with the Android SDK.
package android.os;

public class Build {
    public static class VERSION {
        public static final int SDK_INT = 0;
    }

    public static class VERSION_CODES {
        public static final int O = 26;
        public static final int P = 28;
    }
}
