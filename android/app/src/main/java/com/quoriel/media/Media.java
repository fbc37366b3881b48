package com.quoriel.media;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import com.quoriel.flossrun.FlossRunActivity;

/**
 * Store, review and social pages: each opens the app that handles its own link when one is
 * installed, and the web page otherwise.
 */
public final class Media {
    private static final String STORE_PAGE = "https://play.google.com/store/apps/details?id=";

    private Media() {}

    public static void openReview(String bundle) {
        open("market://details?id=" + bundle, STORE_PAGE + bundle);
    }

    public static void openStore(String bundle) {
        open("market://details?id=" + bundle, STORE_PAGE + bundle);
    }

    /** Starts the installed application, or shows it in the store. */
    public static void openApplication(final String bundle) {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            return;
        }
        final Intent launch = activity.getPackageManager().getLaunchIntentForPackage(bundle);
        if (launch == null) {
            openStore(bundle);
            return;
        }
        activity.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                activity.startActivity(launch.addFlags(Intent.FLAG_ACTIVITY_NEW_TASK));
            }
        });
    }

    public static void openTwitter(String id, String name) {
        open("twitter://user?user_id=" + id, "https://twitter.com/" + name);
    }

    public static void openFacebook(String id) {
        open("fb://page/" + id, "https://www.facebook.com/" + id);
    }

    public static void openInstagram(String id) {
        open("instagram://user?username=" + id, "https://www.instagram.com/" + id);
    }

    public static void openYoutube(String id) {
        open("vnd.youtube://www.youtube.com/channel/" + id,
                "https://www.youtube.com/channel/" + id);
    }

    public static void openLink(String link) {
        open(link, null);
    }

    private static void open(final String link, final String fallback) {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            return;
        }
        activity.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                try {
                    activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(link)));
                } catch (ActivityNotFoundException e) {
                    if (fallback != null) {
                        try {
                            activity.startActivity(
                                    new Intent(Intent.ACTION_VIEW, Uri.parse(fallback)));
                        } catch (ActivityNotFoundException ignored) {
                            // No browser either: nothing to open it with.
                        }
                    }
                }
            }
        });
    }
}
