package com.quoriel.internal;

public final class Internal {
    public static int getBuildNumber() {
        return 4711;
    }
}
