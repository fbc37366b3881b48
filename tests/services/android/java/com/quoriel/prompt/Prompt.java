package com.quoriel.prompt;

import com.quoriel.engine.NativeMessages;
import com.quoriel.testing.Journal;

public final class Prompt {
    private static String answer = null;

    /** The text the next dialog answers with; none leaves it unanswered. */
    public static void setAnswer(String value) { answer = value.isEmpty() ? null : value; }

    public static void Show(String title, String message, String placeholder) {
        Journal.add("Prompt.Show(" + title + "|" + message + "|" + placeholder + ")");
        if (answer != null) {
            NativeMessages.send("events", "OnPromptResponse", answer);
        }
    }
}
