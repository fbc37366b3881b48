// Compile-only stub of the platform's public signatures, written for this project so that the
// plug-in compiles in the desktop tests; the real class comes with the Android SDK.
package android.widget;

import android.content.Context;
import android.view.View;

public class EditText extends View {
    public EditText(Context context) { throw new RuntimeException("Stub!"); }
    public void setHint(CharSequence hint) { throw new RuntimeException("Stub!"); }
    public void setSingleLine(boolean singleLine) { throw new RuntimeException("Stub!"); }
    public CharSequence getText() { throw new RuntimeException("Stub!"); }
}
