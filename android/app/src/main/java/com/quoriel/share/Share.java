package com.quoriel.share;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import androidx.core.content.FileProvider;
import com.quoriel.engine.NativeMessages;
import com.quoriel.flossrun.FlossRunActivity;
import java.io.File;

/**
 * The system's share sheet for text and pictures. The outcome goes to the game as "OnShare":
 * "Succeed" once the sheet is shown, "Failed" when nothing can share.
 */
public final class Share {
    private Share() {}

    public static void shareText(String text) {
        Intent send = new Intent(Intent.ACTION_SEND).setType("text/plain");
        send.putExtra(Intent.EXTRA_TEXT, text);
        start(send);
    }

    /** A picture by its file name in the game's files folder (or by its full path). */
    public static void sharePicture(String picture) {
        sharePictureWithText(null, picture);
    }

    public static void sharePictureWithText(String text, String picture) {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            NativeMessages.send("events", "OnShare", "Failed");
            return;
        }
        File file = new File(picture);
        if (!file.isAbsolute()) {
            file = new File(activity.getFilesDir(), picture);
        }
        if (!file.isFile()) {
            NativeMessages.send("events", "OnShare", "Failed");
            return;
        }
        Uri uri;
        try {
            uri = FileProvider.getUriForFile(
                    activity, activity.getPackageName() + ".shared", file);
        } catch (IllegalArgumentException e) {
            NativeMessages.send("events", "OnShare", "Failed");
            return;
        }
        Intent send = new Intent(Intent.ACTION_SEND).setType("image/png");
        send.putExtra(Intent.EXTRA_STREAM, uri);
        send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        if (text != null) {
            send.putExtra(Intent.EXTRA_TEXT, text);
        }
        start(send);
    }

    private static void start(final Intent send) {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            NativeMessages.send("events", "OnShare", "Failed");
            return;
        }
        activity.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                try {
                    activity.startActivity(Intent.createChooser(send, null));
                    NativeMessages.send("events", "OnShare", "Succeed");
                } catch (ActivityNotFoundException e) {
                    NativeMessages.send("events", "OnShare", "Failed");
                }
            }
        });
    }
}
