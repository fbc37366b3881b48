package com.quoriel.engine;

/** Messages from the plug-in classes to a named scene object, delivered on the game's thread. */
public final class NativeMessages {
    private NativeMessages() {}

    public static native void send(String object, String method, String argument);
}
