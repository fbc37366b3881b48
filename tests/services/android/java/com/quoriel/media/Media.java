package com.quoriel.media;

import com.quoriel.testing.Journal;

public final class Media {
    public static void openReview(String bundle) { Journal.add("Media.openReview(" + bundle + ")"); }
    public static void openStore(String bundle) { Journal.add("Media.openStore(" + bundle + ")"); }
    public static void openApplication(String bundle) {
        Journal.add("Media.openApplication(" + bundle + ")");
    }
    public static void openTwitter(String id, String name) {
        Journal.add("Media.openTwitter(" + id + "|" + name + ")");
    }
    public static void openFacebook(String id) { Journal.add("Media.openFacebook(" + id + ")"); }
    public static void openInstagram(String id) { Journal.add("Media.openInstagram(" + id + ")"); }
    public static void openYoutube(String id) { Journal.add("Media.openYoutube(" + id + ")"); }
    public static void openLink(String link) { Journal.add("Media.openLink(" + link + ")"); }
}
