// Compile-only stub of the platform's public signatures, written for this project so that the
// plug-in compiles in the desktop tests; the real class comes with the Android SDK.
package android.media;

public class AudioManager {
    public boolean isMusicActive() { throw new RuntimeException("Stub!"); }
}
