package com.quoriel.internal;

import android.app.Activity;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.os.Build;
import com.quoriel.flossrun.FlossRunActivity;

/** What the installed package says about itself. */
public final class Internal {
    private Internal() {}

    /** The package's version code; 0 when it cannot be read. */
    public static int getBuildNumber() {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            return 0;
        }
        try {
            PackageInfo info =
                    activity.getPackageManager().getPackageInfo(activity.getPackageName(), 0);
            if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
                return (int) info.getLongVersionCode();
            }
            return info.versionCode;
        } catch (PackageManager.NameNotFoundException e) {
            return 0;
        }
    }
}
