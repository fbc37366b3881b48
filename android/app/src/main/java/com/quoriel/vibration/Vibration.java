package com.quoriel.vibration;

import android.app.Activity;
import android.content.Context;
import android.os.Build;
import android.os.VibrationEffect;
import android.os.Vibrator;
import com.quoriel.flossrun.FlossRunActivity;

/** Haptic feedback by style: Light 0, Medium 1, Heavy 2, Rigid 3, Soft 4. */
public final class Vibration {
    private Vibration() {}

    // Per style: how long (ms) and how strong (1 to 255).
    private static final long[] DURATIONS = {10, 20, 35, 8, 25};
    private static final int[] AMPLITUDES = {60, 120, 255, 200, 40};

    public static void vibrate(int style) {
        Vibrator vibrator = vibrator();
        if (vibrator == null || !vibrator.hasVibrator()) {
            return;
        }
        int s = style < 0 || style >= DURATIONS.length ? 1 : style;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.O) {
            vibrator.vibrate(VibrationEffect.createOneShot(DURATIONS[s], AMPLITUDES[s]));
        } else {
            vibrator.vibrate(DURATIONS[s]);
        }
    }

    public static boolean isAvailable() {
        Vibrator vibrator = vibrator();
        return vibrator != null && vibrator.hasVibrator();
    }

    private static Vibrator vibrator() {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            return null;
        }
        return (Vibrator) activity.getSystemService(Context.VIBRATOR_SERVICE);
    }
}
