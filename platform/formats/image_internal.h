// Shared by the image readers: the size check every reader makes before it allocates texels,
// and the step from decoded R, G, B, A bytes to the ARGB words of ImageData.
#pragma once

#include "platform/formats/image.h"

// IMAGE_OK when a reader may allocate width x height texels, else IMAGE_ERROR_BAD_SIZE.
int ImageCheckSize(uint64_t width, uint64_t height);
// The pixel limit of compressed files (ImageSetMaxDecodedPixels).
uint64_t ImageMaxDecodedPixels();
// Rewrites `count` texels stored as R, G, B, A bytes into ARGB words, in place.
void ImagePackRgba(uint32_t* texels, size_t count);

// The readers behind ImageDecode; each leaves `out` empty unless it returns IMAGE_OK.
int ImageDecodePng(const uint8_t* data, size_t size, ImageData* out);
int ImageDecodeJpeg(const uint8_t* data, size_t size, ImageData* out);
