package com.quoriel.alert;

import android.app.Activity;
import android.app.AlertDialog;
import com.quoriel.flossrun.FlossRunActivity;

/** Native message dialogs with one button. */
public final class Alert {
    private Alert() {}

    public static void Show(final String title, final String message) {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            throw new IllegalStateException("no activity for the dialog");
        }
        activity.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                new AlertDialog.Builder(activity)
                        .setTitle(title)
                        .setMessage(message)
                        .setPositiveButton("OK", null)
                        .show();
            }
        });
    }
}
