// Compile-only stub of the platform's public signatures, written for this project so that the
// plug-in compiles in the desktop tests; the real class comes with the Android SDK.
package android.app;

import android.content.Context;
import android.content.DialogInterface;
import android.view.View;

public class AlertDialog implements DialogInterface {
    public static class Builder {
        public Builder(Context context) { throw new RuntimeException("Stub!"); }
        public Builder setTitle(CharSequence title) { throw new RuntimeException("Stub!"); }
        public Builder setMessage(CharSequence message) { throw new RuntimeException("Stub!"); }
        public Builder setView(View view) { throw new RuntimeException("Stub!"); }
        public Builder setCancelable(boolean cancelable) { throw new RuntimeException("Stub!"); }
        public Builder setPositiveButton(CharSequence text, OnClickListener listener) {
            throw new RuntimeException("Stub!");
        }
        public Builder setNegativeButton(CharSequence text, OnClickListener listener) {
            throw new RuntimeException("Stub!");
        }
        public AlertDialog show() { throw new RuntimeException("Stub!"); }
    }

    @Override public void dismiss() { throw new RuntimeException("Stub!"); }
}
