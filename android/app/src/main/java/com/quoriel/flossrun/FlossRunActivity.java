package com.quoriel.flossrun;

import android.app.Activity;
import android.os.Bundle;
import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, loading the game's library (libmain.so, whose SDL_main SDL calls on
 * its own thread). The plug-in classes reach the activity through {@link #current()}.
 */
public class FlossRunActivity extends SDLActivity {
    private static volatile Activity current;

    /** The running activity, or null before it is created and after it is destroyed. */
    public static Activity current() {
        return current;
    }

    @Override
    protected String[] getLibraries() {
        // SDL is its own library; everything else is linked into the game's.
        return new String[] {"SDL2", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        current = this;
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        if (current == this) {
            current = null;
        }
        super.onDestroy();
    }
}
