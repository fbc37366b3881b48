// Compile-only stub of the platform's public signatures, written for this project so that the
// plug-in compiles in the desktop tests; the real class comes with the Android SDK.
package android.os;

public abstract class Vibrator {
    public abstract boolean hasVibrator();
    public void vibrate(long milliseconds) { throw new RuntimeException("Stub!"); }
    public void vibrate(VibrationEffect vibe) { throw new RuntimeException("Stub!"); }
}
