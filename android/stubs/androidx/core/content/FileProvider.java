// Compile-only stub of the public signatures of the support library's FileProvider, written for
// this project so that the plug-in compiles in the desktop tests; the real class comes from the
// androidx.core library the Gradle build depends on.
package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;

public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        throw new RuntimeException("Stub!");
    }
}
