// Compile-only stub of the public signatures of SDL's activity that the game's activity uses,
// written for this project so that it compiles in the desktop tests; the real class is SDL's own
// Java source, copied into the Gradle project on the developer's machine (docs/android.md).
package org.libsdl.app;

import android.app.Activity;

public class SDLActivity extends Activity {
    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }
}
