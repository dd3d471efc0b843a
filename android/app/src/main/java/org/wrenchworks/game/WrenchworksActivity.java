package org.wrenchworks.game;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, which loads libSDL2.so and libmain.so and runs the game's SDL_main. The
 * image, font and sound libraries are linked into libmain.so, so the default library list serves.
 */
public class WrenchworksActivity extends SDLActivity {}
