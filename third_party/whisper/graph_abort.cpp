#include "graph_abort.h"

#include <ggml-backend.h>
#include <ggml-cpu.h>

namespace {

thread_local ggml_abort_callback t_callback = nullptr;
thread_local void* t_data = nullptr;

} // namespace

extern "C" {

void nolvea_whisper_set_graph_abort(ggml_abort_callback callback, void* data) {
    t_callback = callback;
    t_data = data;
}

enum ggml_status __real_ggml_backend_sched_graph_compute(ggml_backend_sched_t sched,
                                                          struct ggml_cgraph* graph);

// The linker sends whisper's calls here (--wrap): the backends get this thread's callback,
// or none, before each computation.
enum ggml_status __wrap_ggml_backend_sched_graph_compute(ggml_backend_sched_t sched,
                                                          struct ggml_cgraph* graph) {
    for (int i = 0; i < ggml_backend_sched_get_n_backends(sched); ++i) {
        ggml_backend_t backend = ggml_backend_sched_get_backend(sched, i);
        if (ggml_backend_is_cpu(backend))
            ggml_backend_cpu_set_abort_callback(backend, t_callback, t_data);
    }
    return __real_ggml_backend_sched_graph_compute(sched, graph);
}

} // extern "C"
