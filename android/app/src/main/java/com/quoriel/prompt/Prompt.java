package com.quoriel.prompt;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.DialogInterface;
import android.widget.EditText;
import com.quoriel.engine.NativeMessages;
import com.quoriel.flossrun.FlossRunActivity;

/** A dialog asking for one line of text; the answer goes to the game as "OnPromptResponse". */
public final class Prompt {
    private Prompt() {}

    public static void Show(final String title, final String message, final String placeholder) {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            throw new IllegalStateException("no activity for the prompt");
        }
        activity.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                final EditText input = new EditText(activity);
                input.setHint(placeholder);
                input.setSingleLine(true);
                new AlertDialog.Builder(activity)
                        .setTitle(title)
                        .setMessage(message)
                        .setView(input)
                        .setCancelable(false)
                        .setPositiveButton("OK", new DialogInterface.OnClickListener() {
                            @Override
                            public void onClick(DialogInterface dialog, int which) {
                                NativeMessages.send(
                                        "events", "OnPromptResponse", input.getText().toString());
                            }
                        })
                        .setNegativeButton("Cancel", new DialogInterface.OnClickListener() {
                            @Override
                            public void onClick(DialogInterface dialog, int which) {
                                // An empty answer: the game's prompt completes either way.
                                NativeMessages.send("events", "OnPromptResponse", "");
                            }
                        })
                        .show();
            }
        });
    }
}
