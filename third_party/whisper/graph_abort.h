#pragma once

// whisper.cpp asks its abort callback only between its graph computations, so a running
// encoder (most of a decode) cannot be stopped. The build wraps ggml's scheduler so that the
// CPU backend asks the callback given here before each node of every graph computed on the
// calling thread.

#include <ggml.h>

#ifdef __cplusplus
extern "C" {
#endif

// The callback for the graphs computed on this thread from now on; null for none.
void nolvea_whisper_set_graph_abort(ggml_abort_callback callback, void* data);

#ifdef __cplusplus
}
#endif
