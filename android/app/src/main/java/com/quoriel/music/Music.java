package com.quoriel.music;

import android.app.Activity;
import android.content.Context;
import android.media.AudioManager;
import com.quoriel.flossrun.FlossRunActivity;

/** Whether the game's music may play: not over music the player is already listening to. */
public final class Music {
    private Music() {}

    public static boolean isAvailable() {
        final Activity activity = FlossRunActivity.current();
        if (activity == null) {
            return true;
        }
        AudioManager audio = (AudioManager) activity.getSystemService(Context.AUDIO_SERVICE);
        return audio == null || !audio.isMusicActive();
    }
}
