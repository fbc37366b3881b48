package com.quoriel.alert;

import com.quoriel.testing.Journal;

public final class Alert {
    public static void Show(String title, String message) {
        if (title.equals("fail")) {
            throw new IllegalStateException("no window for the dialog");
        }
        Journal.add("Alert.Show(" + title + "|" + message + ")");
    }
}
