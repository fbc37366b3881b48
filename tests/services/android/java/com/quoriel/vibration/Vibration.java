package com.quoriel.vibration;

import com.quoriel.testing.Journal;

public final class Vibration {
    public static void vibrate(int style) { Journal.add("Vibration.vibrate(" + style + ")"); }

    public static boolean isAvailable() {
        Journal.add("Vibration.isAvailable()");
        return true;
    }
}
