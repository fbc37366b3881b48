package com.quoriel.music;

import com.quoriel.testing.Journal;

public final class Music {
    private static boolean available = true;

    public static void setAvailable(boolean value) { available = value; }

    public static boolean isAvailable() {
        Journal.add("Music.isAvailable()");
        return available;
    }
}
