// Compile-only stub of the platform's public signatures, written for this project so that the
// plug-in compiles in the desktop tests; the real class comes with the Android SDK.
package android.content;

import android.content.pm.PackageManager;
import java.io.File;

public abstract class Context {
    public static final String AUDIO_SERVICE = "audio";
    public static final String VIBRATOR_SERVICE = "vibrator";

    public abstract Object getSystemService(String name);
    public abstract String getPackageName();
    public abstract PackageManager getPackageManager();
    public abstract File getFilesDir();
    public abstract void startActivity(Intent intent);
}
