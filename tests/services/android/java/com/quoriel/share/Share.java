package com.quoriel.share;

import com.quoriel.engine.NativeMessages;
import com.quoriel.testing.Journal;

public final class Share {
    private static String outcome = "Succeed";

    public static void setOutcome(String value) { outcome = value; }

    public static void shareText(String text) {
        Journal.add("Share.shareText(" + text + ")");
        NativeMessages.send("events", "OnShare", outcome);
    }

    public static void sharePicture(String picture) {
        Journal.add("Share.sharePicture(" + picture + ")");
        NativeMessages.send("events", "OnShare", outcome);
    }

    public static void sharePictureWithText(String text, String picture) {
        Journal.add("Share.sharePictureWithText(" + text + "|" + picture + ")");
        NativeMessages.send("events", "OnShare", outcome);
    }
}
