// The image decoder for the browser build, where no compiled stb library exists.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
