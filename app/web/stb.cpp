// The image decoder, PNG encoder and Vorbis decoder for the browser build, where no compiled stb
// library exists.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
// The archive's stb_vorbis.h is the whole decoder: without STB_VORBIS_HEADER_ONLY it compiles in.
#include <stb_vorbis.h>
