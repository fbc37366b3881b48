package com.quoriel.testing;

/** What the plug-in doubles were called with, one line per call, read and cleared by the test. */
public final class Journal {
    private static final StringBuilder calls = new StringBuilder();

    private Journal() {}

    public static synchronized void add(String call) {
        calls.append(call).append('\n');
    }

    public static synchronized String take() {
        String all = calls.toString();
        calls.setLength(0);
        return all;
    }
}
