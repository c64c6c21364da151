// A large picture takes seconds to decode. While D3DXCreateTextureFromFileA
// decodes one on a thread of its own, the calling thread, which owns the
// window, calls the listener installed here every 50 ms, so that the program
// hears its input meanwhile. Without a listener, or without a thread to
// spare, the picture is decoded on the calling thread.
#pragma once

using PictureLoadListener = void (*)();

void SetPictureLoadListener(PictureLoadListener listener);
